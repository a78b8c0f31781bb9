#!/usr/bin/env python3
# Makes cyrillic.tst: a test written compactly, enciphered by this independent RC4/MD5 code, with
# soft digests taken over the questions and category as the serialiser must write them (TAB
# indentation, CR LF, inline text). Run: python3 make_fixture.py (writes beside itself).
import hashlib, os

def rc4(key, data):
    s = list(range(256)); j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) & 255; s[i], s[j] = s[j], s[i]
    i = j = 0; out = bytearray()
    for c in data:
        i = (i + 1) & 255; j = (j + s[i]) & 255; s[i], s[j] = s[j], s[i]
        out.append(c ^ s[(s[i] + s[j]) & 255])
    return bytes(out)

key = hashlib.md5("goto end".encode("cp1251")).digest()[:5] + b"\0" * 11
question = "{\\rtf1 Столица России?}\r\n"
questions_written = ("<questions>\r\n\t<quest>\r\n\t\t<type>1</type>\r\n\t\t<question>" + question
                     + "</question>\r\n\t\t<answer>\r\n\t\t\t<text>Москва &amp; область</text>\r\n"
                     "\t\t\t<is_right>1</is_right>\r\n\t\t</answer>\r\n\t\t<answer>\r\n"
                     "\t\t\t<text>Киев</text>\r\n\t\t\t<is_right>0</is_right>\r\n\t\t</answer>\r\n"
                     "\t\t<point>1,5</point>\r\n\t</quest>\r\n</questions>")
category_written = ("<category>\r\n\t<cat>\r\n\t\t<level>1</level>\r\n\t\t<condition>0</condition>"
                    "\r\n\t\t<name>Зачёт</name>\r\n\t\t<descr/>\r\n\t</cat>\r\n</category>")
digest = lambda t: hashlib.md5(t.encode("cp1251")).hexdigest().upper()
compact = ("<?xml version=\"1.0\"?>\n<test>\n\t<type>0</type><questions><quest><type>1</type>"
           "<question>" + question + "</question><answer><text>Москва &amp; область</text>"
           "<is_right>1</is_right></answer>  <answer><text>Киев</text><is_right>0</is_right>"
           "</answer><point>1,5</point></quest></questions><options><version>3</version>"
           "<pass></pass><author>Иванов</author><soft_hash_q>" + digest(questions_written)
           + "</soft_hash_q><soft_hash_c>" + digest(category_written) + "</soft_hash_c></options>"
           "<category><cat><level>1</level><condition>0</condition><name>Зачёт</name><descr>"
           "</descr></cat></category></test>\r\n")
here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "cyrillic.tst"), "wb") as f:
    f.write(rc4(key, compact.encode("cp1251")))
