#!/bin/sh
# Rebuilds the translation library fixtures from their .rc sources. Needs the packages
# binutils-mingw-w64-x86-64 and binutils-mingw-w64-i686 (only for this; the build never runs it).
set -e
cd "$(dirname "$0")"
tmp=$(mktemp -d)
x86_64-w64-mingw32-windres --preprocessor=cpp English.rc -O coff -o "$tmp/en.o"
x86_64-w64-mingw32-ld -shared --entry=0 -s --no-insert-timestamp -o English.dll "$tmp/en.o"
i686-w64-mingw32-windres --preprocessor=cpp Mixed.rc -O coff -o "$tmp/mixed.o"
i686-w64-mingw32-ld -shared --entry=0 -s --no-insert-timestamp -o Mixed.dll "$tmp/mixed.o"
rm -rf "$tmp"
