#!/usr/bin/env python3
"""Golden digests for tst_run_state, made without the code under test: the bytes the serialiser
must write for `questions` and `category` of the two-question fixture test
(fixture::questionsOfPoints({"1", "2"}) with its grading scale), typed here by hand, hashed with
MD5 and written as upper-case hex. Run: python3 tests/data/taking/soft_digests.py
"""
import hashlib

CRLF = "\r\n"


def quest(text, point):
    return [
        "\t<quest>",
        "\t\t<type>0</type>",
        f"\t\t<question>{text}</question>",
        "\t\t<answer>",
        "\t\t\t<text>a</text>",
        "\t\t\t<is_right>1</is_right>",
        "\t\t</answer>",
        "\t\t<answer>",
        "\t\t\t<text>b</text>",
        "\t\t\t<is_right>1</is_right>",
        "\t\t</answer>",
        f"\t\t<point>{point}</point>",
        "\t</quest>",
    ]


QUESTIONS = CRLF.join(["<questions>", *quest("Q1", "1"), *quest("Q2", "2"), "</questions>"])
CATEGORY = CRLF.join([
    "<category>",
    "\t<cat>",
    "\t\t<level>0</level>",
    "\t\t<condition>0</condition>",
    "\t\t<name>ok</name>",
    "\t\t<descr/>",
    "\t</cat>",
    "</category>",
])

if __name__ == "__main__":
    for name in ("QUESTIONS", "CATEGORY"):
        print(name, hashlib.md5(globals()[name].encode("cp1251")).hexdigest().upper())
