#!/usr/bin/env python3
# Makes the hand-written seeds of the fuzz corpora (run from the repository root:
# python3 fuzz/make_seeds.py). The other seeds are copies of tests/data fixtures; cyrillic.xml is
# tests/data/testdoc/cyrillic.tst deciphered. ./test --fuzz adds what the fuzzer finds beside them.
import hashlib, os, shutil, glob

def rc4(key, data):
    s = list(range(256)); j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) & 255; s[i], s[j] = s[j], s[i]
    i = j = 0; out = bytearray()
    for c in data:
        i = (i + 1) & 255; j = (j + s[i]) & 255; s[i], s[j] = s[j], s[i]
        out.append(c ^ s[(s[i] + s[j]) & 255])
    return bytes(out)

def put(target, name, data):
    os.makedirs(f'fuzz/corpus/{target}', exist_ok=True)
    with open(f'fuzz/corpus/{target}/{name}', 'wb') as f:
        f.write(data)

def copy(pattern, target):
    for path in sorted(glob.glob(pattern)):
        shutil.copy(path, f'fuzz/corpus/{target}/')

for t in ['rtf', 'test_page', 'page_builder', 'xml', 'winres', 'settings', 'command_line']:
    os.makedirs(f'fuzz/corpus/{t}', exist_ok=True)
copy('tests/data/rtf/corpus/*.rtf', 'rtf')
copy('tests/data/rtf/real/*.rtf', 'rtf')
copy('tests/data/language/*.dll', 'winres')
copy('tests/data/xml/*.xml', 'xml')
copy('tests/data/xml/*.xml', 'test_page')
copy('tests/data/taking/*.xml', 'xml')

key = hashlib.md5("goto end".encode("cp1251")).digest()[:5] + b"\0" * 11
plain = rc4(key, open('tests/data/testdoc/cyrillic.tst', 'rb').read())
put('test_page', 'cyrillic.xml', plain)
put('xml', 'cyrillic.xml', plain)

# A test whose templates and texts hold tokens, with several answers.
rtfq = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 What is ?01? \\b bold\\b0 ?\\par}"
t = ("<?xml version=\"1.0\"?>\r\n<test><type>0</type><questions>"
     "<quest><type>0</type><question>" + rtfq + "</question>"
     "<answer><text>{\\rtf1 one}</text><is_right>1</is_right></answer>"
     "<answer><text>two ?02? plain</text><is_right>0</is_right></answer>"
     "<answer><text/><is_right>0</is_right></answer><point>1</point></quest>"
     "<quest><type>3</type><question>plain question</question><point>2</point></quest>"
     "</questions><options><version>3</version>"
     "<template_common>{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}}\\f0\\fs24 Q: ?01?\\par Answers:\\par ?02?\\par end}"
     "</template_common>"
     "<template_answer>{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}}\\f0 ?01?) ?02?\\par}</template_answer>"
     "</options><category/></test>\r\n").encode('cp1251')
put('test_page', 'templates.xml', t)
put('xml', 'templates.xml', t)
put('xml', 'escapes.xml', ("<a k=\"t\tab&#9;&#10;&quot;&lt;\">x&amp;y<![CDATA[<z>]]><!--c--><?pi d?>"
                           "<b/>\r\n<c>\u0416&#x263A;</c></a>").encode('cp1251'))
put('xml', 'deep.xml', b"<a>" * 300 + b"</a>" * 300)
put('xml', 'broken.xml', b"<a><b></a>")

# Page builder: page template, answer template, question, answers; NUL between them.
pages = [
    [b"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 ?01?\\par ?02?\\par}", b"{\\rtf1\\ansi\\f0 ?01? ?02?\\par}",
     b"{\\rtf1 Question ?02? inside}", b"{\\rtf1 a}", b"b", b"?01??02?"],
    [b"plain ?01? and ?02?", b"?01?-?02?\r\n", b"q", b"x", b"y"],
    [b"{\\rtf1 {{{?02?}}}", b"{\\rtf1 {\\b ?01?} {\\i ?02?}}}}\\par", b"", b"{\\pict\\pngblip 89504e47}",
     b"\xe0\xe1"],
    [b"", b"", b"only a question"],
    [b"{\\rtf1 ?02??02??02?}", b"{{{{", b"q", b"1", b"2", b"3", b"4", b"5", b"6", b"7", b"8"],
]
for i, p in enumerate(pages):
    put('page_builder', f'seed-{i}.bin', b"\0".join(p))

# Settings: the file, then section, key and value to save, then a section and key to watch.
ini = (b"; comment\r\n[Admin]\r\n  autoupdate = 1  \r\nDontShowSplashScreen=1\r\n\r\n[Client]\r\nx=y\r\n"
       b"[Language]\r\nCodePage=1251\r\nv=\\x20a\\\\b\\u00a0\r\n")
settings = [
    [ini, b"Admin", b"New", b"value"],
    [ini, b"client", b"X", b"replaced", b"Admin", b"autoupdate"],
    [b"", b"", b"top", b"before any section"],
    [ini, b"A]B", b"=k", b"\xc2\xa0v\xc2\xa0", b"Language", b"CodePage"],
    [b"\xff\xfe[Admin\n=novalue\n[Admin]\nk=1\nk=2\n", b"Admin", b"K", b"3", b"Admin", b"k2"],
    [ini],
    [ini, b"Admin", b"", b"empty key is refused"],
]
for i, p in enumerate(settings):
    put('settings', f'seed-{i}.bin', b"\0".join(p))

lines = [b"/t \"C:\\tests\\a b.tst\" /q 5", b"-t x.tst -t y.tst /h",
         b"/passw secret /parent \"Quadrell - admin\" /preview \"p.tst\"", b"a\"b\"c \"\" \"open",
         b"  \t many   blanks\t", b"/q -3 /q 99999999999 /q x", "/t тест.tst".encode()]
for i, c in enumerate(lines):
    put('command_line', f'seed-{i}.txt', c)

# RTF read and replace: a document, then the fragment (its first two bytes choose the range).
put('rtf', 'replace-0.bin', b"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Hello ?01? world\\par}\0"
    b"\x03\x05{\\rtf1{\\fonttbl{\\f0 Courier;}}\\f0\\b bold\\par}")
put('rtf', 'replace-1.bin', b"plain text\r\nline two\0\x00\xff plain fragment")

# Old test files: tagged values (16-bit type code, then the data).
import struct
def tv_text(b): return struct.pack('<HH', 8, len(b)) + b
def tv_int(v): return struct.pack('<Hh', 2, v)
def old_test(hint, questions, count=None):
    out = tv_text(hint) + tv_int(len(questions) if count is None else count) + tv_text(b'') + struct.pack('<H', 0) * 17
    for text, answers, right in questions:
        out += tv_text(text) + b''.join(tv_text(a) for a in answers) + struct.pack('<H', 0) * 3
        out += tv_int(1) + tv_int(right)
    return out
put('old_format', 'two-questions.dat', old_test(b'hint', [(b'Q', [b'a', b'b', b'', b''], 1),
                                                          (b'\xc2\xee\xef\xf0\xee\xf1', [b'1', b'2', b'3', b''], 3)]))
put('old_format', 'every-type.dat', struct.pack('<H', 0) + struct.pack('<H', 1) + tv_int(-5)
    + struct.pack('<Hi', 3, 70000) + struct.pack('<Hf', 4, 2.5) + struct.pack('<Hd', 5, 0.125)
    + struct.pack('<Hq', 6, 15000) + struct.pack('<Hd', 7, 2.0) + tv_text(b'x' * 40000)
    + struct.pack('<Hh', 11, -1) + struct.pack('<HB', 17, 200))
put('old_format', 'count-float.dat', tv_text(b'') + struct.pack('<Hd', 5, 1.5) + tv_text(b'')
    + struct.pack('<H', 0) * 17 + old_test(b'', [(b'Q', [b'a', b'', b'', b''], 1)] * 2)[40 + 6:])
put('old_format', 'cut.dat', old_test(b'h', [(b'Q', [b'a', b'b', b'', b''], 1)])[:-3])

# CSV files: the first three bytes choose row delimiter, column delimiter and quote.
put('csv', 'comma-utf8.csv', b'\x00\x2c\x22' + 'Вопрос,"ответ, один",два ВЕРНО\nQ2,"x""y",z\n'.encode())
put('csv', 'semicolon-1251.csv', b'\x00\x01\x22' + 'Вопрос;ответ;+два\r\nQ2;a;b\r\n'.encode('cp1251'))
put('csv', 'bars.csv', b'\x05\x7c\x27' + b"a|'b|c'||d|e||'open")

# Result files (plain text: the targets encipher them) and the review's attempt check.
results = [
    b'<?xml version="1.0"?>\r\n<results>\r\n\t<result><info><username>a</username></info></result>\r\n</results>\r\n',
    b'<?xml version="1.0"?>\r\n<results/>\r\n',
    b'<results><result/></results>',
    b'<!-- c --><results>\n</results>\n',
    b'<test><questions/><options/></test>',
]
for i, r in enumerate(results):
    put('result_file', f'seed{i}.xml', r)
    put('append', f'seed{i}.xml', r)
put('result_file', 'short-tail', results[0] + b'\0\x00\x00')
attempt = (b'<?xml version="1.0"?>\r\n<results><result><info><testhash>ABC</testhash>'
           b'<soft_hash_q>Q</soft_hash_q></info></result></results>')
test = b'<test><questions><quest/></questions><options><soft_hash_q>Q</soft_hash_q></options></test>'
put('review_attempt', 'fits', attempt + b'\0' + test)
put('review_attempt', 'no-info', b'<results><result/></results>\0' + test)

# Message frames: one whole, one in pieces, one declaring too much.
import struct
payload = b'\x00\x00\x00\x08\x00l\x00i\x00s\x00t'
put('endpoint_frames', 'whole', struct.pack('>I', len(payload)) + payload)
put('endpoint_frames', 'pieces', struct.pack('>I', len(payload)) + payload[:3] + b'\0' + payload[3:])
put('endpoint_frames', 'too-large', b'\xff\xff\xff\xff')
