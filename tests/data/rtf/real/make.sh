#!/bin/sh
# Regenerates the real-world RTF fixtures and their plain-text oracles.
# Tools (for the fixtures only, not for the build): libreoffice-writer 7.4, pandoc 2.17, python3.
#   apt-get install libreoffice-writer pandoc
# picture.png was drawn once with ImageMagick:
#   convert -size 24x16 xc:none -fill '#2a6fb0' -draw 'rectangle 0,0 11,15' \
#     -fill '#e0b020' -draw 'rectangle 12,0 23,15' -fill white -draw 'circle 12,8 12,3' \
#     -define png:exclude-chunks=date,time -strip picture.png
# writer.fodt, centred-last-line.html and pandoc.md are hand-written sources; richedit.rtf
# comes from make-richedit.py.
set -e
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# RTF as LibreOffice Writer saves it.
soffice --headless -env:UserInstallation=file://$tmp/profile --convert-to rtf --outdir "$tmp" writer.fodt
cp "$tmp/writer.rtf" libreoffice.rtf

# A centred last line as LibreOffice writes it (the paste of rich text keeps its alignment).
soffice --headless -env:UserInstallation=file://$tmp/profile --writer \
    --convert-to 'rtf:Rich Text Format' --outdir "$tmp" centred-last-line.html
cp "$tmp/centred-last-line.rtf" centred-last-line.rtf

# RTF as pandoc writes it (standalone document).
pandoc -s -t rtf --resource-path=. -o pandoc.rtf pandoc.md

# RTF in the Windows rich-text control's style.
python3 make-richedit.py

# The oracle: the plain text LibreOffice itself extracts from each RTF file (UTF-8 with a BOM).
for f in libreoffice pandoc richedit; do
    soffice --headless -env:UserInstallation=file://$tmp/profile \
        --convert-to "txt:Text (encoded):UTF8" --outdir "$tmp" "$f.rtf"
    cp "$tmp/$f.txt" "$f.txt"
done
