#!/usr/bin/env python3
# Writes the default RTF templates 50, 51, 55, 56 and 60 of the built-in string table.
# Code page 1251, Cyrillic as \'hh escapes so the files stay plain ASCII, CR LF between lines.
# The four whole documents end in CR LF after their closing brace, as the rich-text control
# writes them; the answer line ends at its brace, since it is spliced copy to copy by dropping
# its first and last character.
# preview-off.png, the picture of 60, was drawn once with ImageMagick:
#   convert -size 32x32 xc:none -stroke '#808080' -strokewidth 2 -fill none \
#     -draw 'ellipse 16,16 13,8 0,360' -fill '#808080' -draw 'circle 16,16 16,12' \
#     -stroke '#c04040' -strokewidth 3 -draw 'line 5,27 27,5' \
#     -define png:exclude-chunks=date,time -strip PNG32:preview-off.png
import binascii
import pathlib

here = pathlib.Path(__file__).resolve().parent

HEAD = r"{\rtf1\ansi\ansicpg1251\deff0\deflang1049"
CALIBRI = r"{\f0\fnil\fcharset204 Calibri;}"
ARIAL = r"{\fswiss\fcharset204 Arial;}"
# Every paragraph of the result sheets: 10 pt after, line spacing 1.15.
SHEET = r"\pard\sa200\sl276\slmult1"

RESULT_PARAS = {
    1: SHEET + r" Фамилия: \ul ?01?\ulnone\par",
    2: SHEET + r" Результат (оценка): \b\ul ?02?\b0\ulnone\par",
    3: SHEET + r"\i ?03? \i0\par",
    4: SHEET + r"\qc Статистика тестирования.\par",
    5: SHEET + r" Тест: ?04?\par",
    6: SHEET + r" Вопросов задано \b ?05?\b0 . Из них отвечено правильно \b ?06?\b0 .\par",
    7: SHEET + r" Набрано баллов \b ?07?\b0  из \b ?08?\b0  возможных.\par",
    8: SHEET + r" Потрачено времени - \b ?09?\b0  минут.",
}


def sheet(numbers, last_mark):
    lines = [HEAD + r"{\fonttbl" + CALIBRI + (r"{\f1" + ARIAL[1:] if "f1" in last_mark else "") + "}",
             r"\viewkind4\uc1\f0\fs22"]
    lines += [RESULT_PARAS[n] for n in numbers]
    lines[-1] += last_mark
    lines.append("}")
    return lines


def picture(path):
    data = binascii.hexlify(path.read_bytes()).decode("ascii")
    rows = [data[i:i + 128] for i in range(0, len(data), 128)]
    return [r"{\pict\pngblip\picw32\pich32\picwgoal480\pichgoal480"] + rows + ["}"]


templates = {
    # Full result sheet, with the grade.
    50: sheet([1, 2, 3, 4, 5, 6, 7, 8], r"\par"),
    # Simple result sheet: its last paragraph mark in Arial 10 pt.
    51: sheet([1, 5, 6, 7, 8], r"\f1\fs20\par"),
    # Question page.
    55: [HEAD + r"{\fonttbl" + CALIBRI + "}",
         r"\viewkind4\uc1\pard\f0\fs24 ?01?\par",
         r"\pard\qc\b Варианты ответа:\par",
         r"\pard\b0 ?02?\par",
         "}"],
    # One answer line.
    56: [HEAD + r"{\fonttbl" + CALIBRI + "}",
         r"\viewkind4\uc1\pard\f0\fs24\tab\b Ответ №?01?\b0\par",
         r"?02?\par",
         r"\fs20\par",
         "}"],
    # Notice shown while the preview is switched off.
    60: [HEAD + r"{\fonttbl{\f0" + ARIAL[1:] + "}",
         r"{\colortbl ;\red128\green128\blue128;}",
         r"\viewkind4\uc1\pard\qc\f0\fs20"]
        + picture(here / "preview-off.png")
        + [r"\par", r"\cf1\b\fs28 Предпросмотр отключен\cf0\b0\fs20\par", "}"],
}

for number, lines in templates.items():
    text = "\r\n".join(lines)
    if number != 56:
        text += "\r\n"
    text = "".join(c if ord(c) < 128 else "\\'%02x" % c.encode("cp1251")[0] for c in text)
    (here / f"{number}.rtf").write_bytes(text.encode("ascii"))
