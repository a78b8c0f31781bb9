#!/usr/bin/env python3
# Writes the default RTF templates 50, 51, 55, 56 and 60 of the built-in string table (here) and
# of the English translation library (../language/English/).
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

# The texts of each language; the RTF around them is the same.
TEXTS = {
    "ru": {
        1: "Фамилия:", 2: "Результат (оценка):", 4: "Статистика тестирования.", 5: "Тест:",
        6: ("Вопросов задано", ". Из них отвечено правильно"), 7: ("Набрано баллов", "из", "возможных."),
        8: ("Потрачено времени -", "минут."), 55: "Варианты ответа:", 56: "Ответ №",
        60: "Предпросмотр отключен",
    },
    "en": {
        1: "Surname:", 2: "Result (grade):", 4: "Test statistics.", 5: "Test:",
        6: ("Questions asked:", ". Answered correctly:"), 7: ("Points scored:", "of", "possible."),
        8: ("Time spent:", "minutes."), 55: "Answer options:", 56: "Answer No. ",
        60: "Preview is switched off",
    },
}
# Russian: code page 1251, Cyrillic fonts; English: 1252, Western fonts.
CODE = {"ru": ("1251", "1049", "204", "cp1251"), "en": ("1252", "1033", "0", "cp1252")}
# Where each language's files go: the built-in table's and the English library's.
OUT = {"ru": here, "en": here.parent / "language" / "English"}


def make(lang):
    cpg, deflang, charset, codec = CODE[lang]
    t = TEXTS[lang]
    head = r"{\rtf1\ansi\ansicpg" + cpg + r"\deff0\deflang" + deflang
    calibri = r"{\f0\fnil\fcharset" + charset + " Calibri;}"
    arial = r"{\fswiss\fcharset" + charset + " Arial;}"
    # Every paragraph of the result sheets: 10 pt after, line spacing 1.15.
    sheet_par = r"\pard\sa200\sl276\slmult1"
    paras = {
        1: sheet_par + " " + t[1] + r" \ul ?01?\ulnone\par",
        2: sheet_par + " " + t[2] + r" \b\ul ?02?\b0\ulnone\par",
        3: sheet_par + r"\i ?03? \i0\par",
        4: sheet_par + r"\qc " + t[4] + r"\par",
        5: sheet_par + " " + t[5] + r" ?04?\par",
        6: sheet_par + " " + t[6][0] + r" \b ?05?\b0 " + t[6][1] + r" \b ?06?\b0 .\par",
        7: sheet_par + " " + t[7][0] + r" \b ?07?\b0  " + t[7][1] + r" \b ?08?\b0  " + t[7][2] + r"\par",
        8: sheet_par + " " + t[8][0] + r" \b ?09?\b0  " + t[8][1],
    }

    def sheet(numbers, last_mark):
        lines = [head + r"{\fonttbl" + calibri + (r"{\f1" + arial[1:] if "f1" in last_mark else "") + "}",
                 r"\viewkind4\uc1\f0\fs22"]
        lines += [paras[n] for n in numbers]
        lines[-1] += last_mark
        lines.append("}")
        return lines

    templates = {
        # Full result sheet, with the grade.
        50: sheet([1, 2, 3, 4, 5, 6, 7, 8], r"\par"),
        # Simple result sheet: its last paragraph mark in Arial 10 pt.
        51: sheet([1, 5, 6, 7, 8], r"\f1\fs20\par"),
        # Question page.
        55: [head + r"{\fonttbl" + calibri + "}",
             r"\viewkind4\uc1\pard\f0\fs24 ?01?\par",
             r"\pard\qc\b " + t[55] + r"\par",
             r"\pard\b0 ?02?\par",
             "}"],
        # One answer line.
        56: [head + r"{\fonttbl" + calibri + "}",
             r"\viewkind4\uc1\pard\f0\fs24\tab\b " + t[56] + r"?01?\b0\par",
             r"?02?\par",
             r"\fs20\par",
             "}"],
        # Notice shown while the preview is switched off.
        60: [head + r"{\fonttbl{\f0" + arial[1:] + "}",
             r"{\colortbl ;\red128\green128\blue128;}",
             r"\viewkind4\uc1\pard\qc\f0\fs20"]
            + picture(here / "preview-off.png")
            + [r"\par", r"\cf1\b\fs28 " + t[60] + r"\cf0\b0\fs20\par", "}"],
    }
    OUT[lang].mkdir(parents=True, exist_ok=True)
    for number, lines in templates.items():
        text = "\r\n".join(lines)
        if number != 56:
            text += "\r\n"
        text = "".join(c if ord(c) < 128 else "\\'%02x" % c.encode(codec)[0] for c in text)
        (OUT[lang] / f"{number}.rtf").write_bytes(text.encode("ascii"))


def picture(path):
    data = binascii.hexlify(path.read_bytes()).decode("ascii")
    rows = [data[i:i + 128] for i in range(0, len(data), 128)]
    return [r"{\pict\pngblip\picw32\pich32\picwgoal480\pichgoal480"] + rows + ["}"]


for language in TEXTS:
    make(language)
