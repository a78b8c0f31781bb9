#!/usr/bin/env python3
# Writes richedit.rtf: RTF in the shape the Windows rich-text control saves (code page 1251,
# \'hh escapes, \pntext bullets, \uN? for characters outside the code page, a PNG picture),
# with CR LF line ends. The text below is the hand-written source; only the Cyrillic escaping
# and the picture's hex are done here.
import binascii
import pathlib

here = pathlib.Path(__file__).resolve().parent
png = (here / "picture.png").read_bytes()
hexdata = binascii.hexlify(png).decode("ascii")
hexdata = "\n".join(hexdata[i:i + 128] for i in range(0, len(hexdata), 128))

src = r"""{\rtf1\ansi\ansicpg1251\deff0\nouicompat\deflang1049{\fonttbl{\f0\fnil\fcharset204 Calibri;}{\f1\fnil\fcharset2 Symbol;}{\f2\fnil\fcharset0 Courier New;}}
{\colortbl ;\red255\green0\blue0;\red0\green77\blue187;\red255\green255\blue0;}
{\*\generator Riched20 10.0.19041}\viewkind4\uc1 
\pard\sa200\sl276\slmult1\qc\b\f0\fs28\lang1049 Вопрос 1\b0\fs22\par
\pard\sa200\sl276\slmult1 Какой из городов является \b столицей\b0  \i России\i0 ? Выберите \ul один\ulnone  ответ.\par
\cf1 Красный\cf0 , \cf2 синий\cf0  и \highlight3 выделенный\highlight0  текст; \strike зачёркнутый\strike0 , H\sub 2\nosupersub O и x\super 2\nosupersub .\par

\pard{\pntext\f1\'B7\tab}{\*\pn\pnlvlblt\pnf1\pnindent0{\pntxtb\'B7}}\fi-360\li720\sa200\sl276\slmult1 Москва\par
{\pntext\f1\'B7\tab}Санкт-Петербург\par
{\pntext\f1\'B7\tab}Новосибирск\par

\pard\sa200\sl276\slmult1\tab Строка с табуляцией\line и переносом строки.\par
Знаки: \'ab№\'bb \'96 \'88, вне кодовой страницы: \u945?\u946?\u947?, и \lang1033\f2 code\f0\lang1049 .\par
Картинка: {\pict{\*\picprop}\pngblip\picw635\pich423\picwgoal360\pichgoal240 
HEX}\par
}
"""
src = src.replace("HEX", hexdata)
out = "".join(c if ord(c) < 128 else "\\'%02x" % c.encode("cp1251")[0] for c in src)
(here / "richedit.rtf").write_bytes(out.replace("\n", "\r\n").encode("ascii"))
