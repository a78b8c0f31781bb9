#!/usr/bin/env python3
"""Golden soft digests for tst_testdoc, made without the code under test.

Each text below is what the serialiser must write for a node (the node at depth 0, children on
their own lines indented by TABs, CR LF line ends, text escaped, characters outside windows-1251
as character references), typed here by hand. The digest is MD5 of its windows-1251 bytes in
upper-case hex. Run: python3 tests/data/testdoc/soft_digests.py
"""
import hashlib

CRLF = "\r\n"


def lines(*parts):
    return CRLF.join(parts)


def digest(text):
    return hashlib.md5(text.encode("cp1251")).hexdigest().upper()


EMPTY_QUEST = [
    "\t<quest>",
    "\t\t<type>0</type>",
    "\t\t<question/>",
    "\t\t<answer>",
    "\t\t\t<text/>",
    "\t\t\t<is_right>0</is_right>",
    "\t\t</answer>",
    "\t\t<answer>",
    "\t\t\t<text/>",
    "\t\t\t<is_right>0</is_right>",
    "\t\t</answer>",
    "\t\t<point>1</point>",
    "\t</quest>",
]

# The `questions` and `category` of a new test.
NEW_QUESTIONS = lines("<questions>", *EMPTY_QUEST, *EMPTY_QUEST, "</questions>")
NEW_CATEGORY = "<category/>"

# A test with Cyrillic text, markup characters, a line break inside a text and a character that
# windows-1251 lacks (U+263A).
CYRILLIC_QUESTIONS = lines(
    "<questions>",
    "\t<quest>",
    "\t\t<type>1</type>",
    "\t\t<question>{\\rtf1 Сколько &lt;2&gt; &amp; 3? &#9786;}" + CRLF + "вторая строка</question>",
    "\t\t<answer>",
    "\t\t\t<text>Да</text>",
    "\t\t\t<is_right>1</is_right>",
    "\t\t</answer>",
    "\t\t<point>1,5</point>",
    "\t</quest>",
    "</questions>",
)
CYRILLIC_CATEGORY = lines(
    "<category>",
    "\t<cat>",
    "\t\t<name>Отлично</name>",
    "\t\t<level>5</level>",
    "\t\t<condition>3</condition>",
    "\t</cat>",
    "</category>",
)

if __name__ == "__main__":
    for name in ("NEW_QUESTIONS", "NEW_CATEGORY", "CYRILLIC_QUESTIONS", "CYRILLIC_CATEGORY"):
        print(f"{name} {digest(globals()[name])}")
