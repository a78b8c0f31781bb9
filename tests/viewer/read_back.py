#!/usr/bin/env python3
"""Reads an exported file back with readers independent of the viewer and prints JSON.

read_back.py csv FILE SEPARATOR QUOTE   rows as lists of texts (strict CSV reader, cp1251 or
                                        UTF-8 after a byte-order mark)
read_back.py xlsx FILE                  cells, number formats, widths and header fonts
read_back.py convert FILE FORMAT DIR    converts FILE with LibreOffice headless, prints the path
"""
import csv
import datetime
import json
import os
import subprocess
import sys


def read_csv(path, separator, quote):
    with open(path, "rb") as f:
        data = f.read()
    # A file that starts with the UTF-8 byte-order mark is UTF-8; any other is the code page.
    bom = data.startswith(b"\xef\xbb\xbf")
    text = data.decode("utf-8-sig") if bom else data.decode("cp1251")
    rows = list(csv.reader(text.splitlines(keepends=True), delimiter=separator,
                           quotechar=quote or '"', strict=True))
    return {"rows": rows, "crlf": data.count(b"\r\n"), "bytes": len(data), "bom": bom}


def read_xlsx(path):
    import openpyxl
    wb = openpyxl.load_workbook(path)
    ws = wb.worksheets[0]
    cells = []
    for row in ws.iter_rows(min_row=1, max_row=ws.max_row, max_col=15):
        out = []
        for c in row:
            v = c.value
            if isinstance(v, datetime.datetime):
                v = {"datetime": v.isoformat()}
            out.append({"v": v, "fmt": c.number_format, "bold": bool(c.font and c.font.b),
                        "wrap": bool(c.alignment and c.alignment.wrap_text)})
        cells.append(out)
    widths = {}
    for key, dim in ws.column_dimensions.items():
        if dim.width is not None and dim.customWidth:
            for i in range(dim.min or 0, (dim.max or 0) + 1):
                widths[openpyxl.utils.get_column_letter(i)] = dim.width
    return {"cells": cells, "widths": widths}


def convert(path, fmt, outdir):
    profile = "file://" + os.path.join(outdir, "lo-profile")
    subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless",
                    "--convert-to", fmt, "--outdir", outdir, path],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=240)
    base = os.path.splitext(os.path.basename(path))[0]
    ext = fmt.split(":")[0]
    return os.path.join(outdir, base + "." + ext)


def main():
    mode = sys.argv[1]
    if mode == "csv":
        result = read_csv(sys.argv[2], sys.argv[3], sys.argv[4])
    elif mode == "xlsx":
        result = read_xlsx(sys.argv[2])
    elif mode == "convert":
        result = {"path": convert(sys.argv[2], sys.argv[3], sys.argv[4])}
    else:
        raise SystemExit("unknown mode " + mode)
    json.dump(result, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
