#pragma once
// Pictures inside a document: the picture's own bytes and RTF picture words travel with the image's
// format, so that what was read is written back byte for byte.
#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <QTextFormat>

class QTextDocument;
class QTextImageFormat;
class QTextCharFormat;

namespace qd::rtf::detail {

enum Property {
    PropPicData = QTextFormat::UserProperty + 0x5200, // QByteArray: the picture bytes
    PropPicHeader,                                    // QString: the picture's control words
    PropPicKind,                                      // int: PictureKind
    PropUnderlineKind,                                // int: underline kind (keywords.h)
    PropParaGiven, // bool, on a block format: the RTF gave the paragraph's format (\pard, \qc...)
};

struct PictureInfo {
    int kind = 0;
    QByteArray data;
    QString header; // e.g. "\pngblip\picw10\pich10\picwgoal150\pichgoal150"
    int picw = 0, pich = 0, goalw = 0, goalh = 0, scalex = 100, scaley = 100;
    int bitsPixel = 1, widthBytes = 0;
};

// The size shown, in pixels (15 twips per pixel).
QSizeF displaySize(const PictureInfo &info, const QImage &decoded);
// The image for the picture: decoded where the kind allows, otherwise a placeholder.
// Decodes only pictures whose image fits in maxBytes.
QImage decodePicture(const PictureInfo &info, qint64 maxBytes);
// The image as a PNG picture shown at shownWidth x shownHeight pixels.
PictureInfo pngPicture(const QImage &image, int shownWidth, int shownHeight);
// A document read anew starts with its whole budget for decoded pictures.
void resetDecodedPictureBytes(QTextDocument &doc);
// Pictures read into fragment are counted against target's budget from now on.
void chargePictures(QTextDocument &fragment, QTextDocument &target);
QImage placeholderImage();
// Registers the image in the document and returns the image format that shows it.
QTextImageFormat pictureFormat(QTextDocument &doc, const PictureInfo &info,
                               const QTextCharFormat &base);
// The registered image behind an image format's name (null image when none).
QImage resourceImage(const QTextDocument &doc, const QString &name);
QString addImageResource(QTextDocument &doc, const QImage &image);

} // namespace qd::rtf::detail
