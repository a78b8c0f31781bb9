/*
 * Turns RTF into QTextDocument objects and these into lists of strings or picture formats that a
 * test can compare. docOf feeds the reader, runs flattens the resulting paragraphs and fragments
 * into text, and pictures collects the image formats. pngBytes supplies picture data made in
 * memory, so no image file is needed.
 */
#pragma once
// Small helpers for the RTF tests: documents from RTF and a readable signature of their runs and
// paragraphs, so that two documents can be compared as a whole.
#include "platform/rtf/picture.h"
#include "platform/rtf/rtf.h"

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>

#include <memory>

namespace rtftest {

inline std::unique_ptr<QTextDocument> docOf(const QString &rtf) {
    auto doc = std::make_unique<QTextDocument>();
    qd::rtf::read(*doc, rtf);
    return doc;
}

// Hands the bytes over undecoded, where the overload above passes text that is already Unicode.
inline std::unique_ptr<QTextDocument> docOf(const QByteArray &rtf) {
    auto doc = std::make_unique<QTextDocument>();
    qd::rtf::read(*doc, QByteArrayView(rtf));
    return doc;
}

inline QString colorName(const QBrush &b, bool set) {
    // An absent property and a brush without a style both read "auto", which keeps them apart from
    // an explicit black, "#000000".
    return set && b.style() != Qt::NoBrush ? b.color().name() : QStringLiteral("auto");
}

// One line per formatting run: its text and every attribute the writer keeps.
inline QStringList runs(const QTextDocument &doc) {
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat bf = b.blockFormat();
        // Each paragraph starts with its own line, so an empty one still shows up and paragraph
        // breaks count in the comparison. The mask drops the vertical alignment bits.
        out << QStringLiteral("P align=%1 li=%2 ri=%3 fi=%4 sb=%5 sa=%6 lh=%7/%8")
                   .arg(int(bf.alignment() & Qt::AlignHorizontal_Mask))
                   .arg(bf.leftMargin())
                   .arg(bf.rightMargin())
                   .arg(bf.textIndent())
                   .arg(bf.topMargin())
                   .arg(bf.bottomMargin())
                   .arg(bf.lineHeight())
                   .arg(bf.lineHeightType());
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat c = f.charFormat();
            QString text = f.text();
            // A picture's text is just the object replacement character, so its size is shown
            // instead. Equal pictures side by side can share one fragment and then give one line
            // here; pictures() counts them singly.
            if (c.isImageFormat())
                text = QStringLiteral("[picture %1x%2]")
                           .arg(c.toImageFormat().width())
                           .arg(c.toImageFormat().height());
            out << QStringLiteral("  '%1' font=%2 size=%3 b=%4 i=%5 ul=%6 s=%7 fg=%8 bg=%9 v=%10 "
                                  "href=%11 kind=%12")
                       .arg(text, c.fontFamilies().toStringList().join(QLatin1Char(',')))
                       .arg(c.fontPointSize())
                       .arg(c.fontWeight() >= 600)
                       .arg(c.fontItalic())
                       .arg(int(c.underlineStyle()))
                       .arg(c.fontStrikeOut())
                       .arg(colorName(c.foreground(), c.hasProperty(QTextFormat::ForegroundBrush)),
                            colorName(c.background(), c.hasProperty(QTextFormat::BackgroundBrush)))
                       .arg(int(c.verticalAlignment()))
                       .arg(c.anchorHref())
                       .arg(c.intProperty(qd::rtf::detail::PropUnderlineKind));
        }
    }
    return out;
}

inline QByteArray pngBytes(int w, int h, QRgb color) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    // One corner pixel differs from the fill, so the picture is not a single flat colour unless
    // the fill is this same colour. Width and height must be at least 1 for the pixel to exist.
    image.setPixel(0, 0, qRgb(1, 2, 3));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The images of a document in order, as their formats.
inline QList<QTextImageFormat> pictures(const QTextDocument &doc) {
    QList<QTextImageFormat> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                for (int i = 0; i < it.fragment().length(); ++i)
                    out << it.fragment().charFormat().toImageFormat();
    return out;
}

} // namespace rtftest
