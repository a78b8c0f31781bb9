// Prints MB/s of reading and writing, and the time to read and lay out a question page.
#include "platform/rtf/rtf.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

// Makes RTF samples in memory from fixed random seeds, so every run measures the same bytes, and
// times reading and writing them. This header leaves its outer group open; the functions that
// build a document start from it and close the group themselves. Text taken from one sample for
// use in another must therefore lose both its header and its ending first. Times are the best of
// several runs, and making the samples is never timed.
const char *kHead =
    "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049{\\fonttbl{\\f0\\fnil\\fcharset204 "
    "Calibri;}{\\f1\\fnil\\fcharset0 Arial;}}{\\colortbl ;\\red255\\green0\\blue0;}"
    "\\viewkind4\\uc1\\pard\\sa200\\sl276\\slmult1\\f0\\fs22 ";

// Paragraphs of Cyrillic (as \'hh) and Latin words with some formatting changes.
QByteArray textHeavy(qsizetype size) {
    std::mt19937 rng(1);
    QByteArray out(kHead);
    static const char *words[] = {"\\'e2\\'ee\\'ef\\'f0\\'ee\\'f1",
                                  "answer",
                                  "\\'f2\\'e5\\'ea\\'f1\\'f2",
                                  "question",
                                  "\\'ef\\'f0\\'e0\\'e2\\'e8\\'eb\\'fc\\'ed\\'fb\\'e9",
                                  "test",
                                  "\\'f1\\'eb\\'ee\\'e2\\'ee",
                                  "value"};
    int n = 0;
    while (out.size() < size) {
        // One draw in 40 wraps the word in bold, one turns on the red of the header's colour table
        // and one turns it off. Bold ends with its group, while the colour lasts until a 2 is
        // drawn.
        const auto r = rng() % 40;
        if (r == 0)
            out += "{\\b ";
        out += words[rng() % 8];
        if (r == 0)
            out += "}";
        else if (r == 1)
            out += "\\cf1";
        else if (r == 2)
            out += "\\cf0";
        // After \cf1 or \cf0 this space ends the control word and is not text.
        out += ' ';
        if (++n % 60 == 0)
            out += "\\par\r\n";
    }
    out += "\\par}";
    return out;
}

// Picks the side from three bytes a pixel: 2,621,440 bytes give a side of 935 and 2,622,675 bytes
// of pixels.
QByteArray pngOfSize(qsizetype approx) {
    // Noise does not compress, so the PNG is about as big as its pixels.
    const int side = int(std::sqrt(double(approx) / 3.0)) + 1;
    QImage image(side, side, QImage::Format_RGB888);
    std::mt19937 rng(2);
    for (int y = 0; y < side; ++y) {
        uchar *line = image.scanLine(y);
        // Writes the pixel bytes only. Rows may be padded to four bytes, so each one is reached
        // through scanLine.
        for (int x = 0; x < side * 3; ++x)
            line[x] = uchar(rng());
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 0);
    return bytes;
}

// The text must come without header or closing brace, as both are added here.
QByteArray withPicture(const QByteArray &png, const QByteArray &text) {
    QByteArray out(kHead);
    out += text;
    out += "\\par{\\pict\\pngblip\\picwgoal3000\\pichgoal3000\r\n";
    const QByteArray hex = png.toHex();
    // Breaks the hex into lines of 128 digits, or 64 bytes; the last may be shorter.
    for (qsizetype i = 0; i < hex.size(); i += 128)
        out += hex.mid(i, 128) + "\r\n";
    out += "}\\par}";
    return out;
}

// Keeps the smallest time, the one least disturbed by other work. It needs at least one run, or
// the starting value comes back.
template <typename F> double bestMs(int runs, F f) {
    double best = 1e18;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

void readWrite(const char *name, const QByteArray &rtf) {
    QTextDocument doc;
    const double readMs = bestMs(5, [&] { qd::rtf::read(doc, QByteArrayView(rtf)); });
    QByteArray written;
    // Writes the document left by the last read, so the reading has to come first.
    const double writeMs = bestMs(5, [&] { written = qd::rtf::write(doc); });
    const double mb = rtf.size() / 1048576.0;
    // The read speed is based on the input size and the write speed on the output size, as the two
    // can differ.
    std::printf("%-28s %7.2f MB  read %8.2f ms %7.1f MB/s   write %8.2f ms %7.1f MB/s (%.2f MB)\n",
                name, mb, readMs, mb / (readMs / 1000), writeMs,
                written.size() / 1048576.0 / (writeMs / 1000), written.size() / 1048576.0);
}

} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    readWrite("text-heavy", textHeavy(1 << 20));
    readWrite("one picture", withPicture(pngOfSize(5 << 19), "caption")); // 2.5 MB, 5 MB as hex

    // A question page: 2 KB of text and a 200 KB picture, read and laid out at a page width.
    QByteArray text = textHeavy(2048);
    text = text.mid(qsizetype(std::strlen(kHead)));
    // Removes the closing \par} and the one character before it, since withPicture adds its own
    // ending.
    text.chop(6);
    const QByteArray page = withPicture(pngOfSize(200 * 1024), text);
    const double pageMs = bestMs(20, [&] {
        QTextDocument doc;
        qd::rtf::read(doc, QByteArrayView(page));
        doc.setTextWidth(800);
        // Asking for the size makes Qt finish the layout, which would otherwise be left out of the
        // time.
        doc.documentLayout()->documentSize();
    });
    std::printf("%-28s %7.2f MB  read and laid out %.2f ms\n", "question page",
                page.size() / 1048576.0, pageMs);
    return 0;
}
