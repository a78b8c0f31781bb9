/*
 * Decodes pictures found in RTF, works out the size they are shown at and wraps them as Qt image
 * formats that also carry the original bytes. pictureFormat is the centre: it asks for the
 * remaining memory budget, decodes within it, computes the size and registers the image as a
 * document resource. The bytes used are kept as a property on the document that pays, which for a
 * fragment may be another document. A fragment must therefore be charged to its target before its
 * pictures are read. A picture that can't be decoded or doesn't fit is shown as a placeholder.
 */
#include "picture.h"

#include "keywords.h"
#include "rtf.h"
#include "rtf_internal.h"

#include <QBuffer>
#include <QImageReader>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>
#include <QVariant>

#include <algorithm>
#include <atomic>

namespace qd::rtf::detail {
namespace {

constexpr double kMaxShown = 20000.0; // pixels; beyond this a size is nonsense
// A cap for raw bitmaps, which applies even when the document's budget would allow more.
constexpr qint64 kMaxBitmapBytes = 256ll << 20;
// Bytes the decoded pictures of one document have taken so far (a document property).
constexpr const char *kDecodedBytesProperty = "qdDecodedPictureBytes";
// The document whose budget a fragment's pictures are counted against (a QObject *).
constexpr const char *kBudgetOwnerProperty = "qdPictureBudgetOwner";
// Shared by all documents of the process, though each paying document counts its own use against
// it. It is atomic because it may be read and set from different threads.
std::atomic<qint64> g_pictureMemoryLimit{512ll << 20};

// Reads a little-endian number byte by byte, so alignment and the machine's byte order don't
// matter. Past the end of the data it gives 0, which callers see as an absent field.
quint32 le32(const QByteArray &b, int at) {
    if (at + 4 > b.size())
        return 0;
    const auto *u = reinterpret_cast<const unsigned char *>(b.constData() + at);
    return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
}
quint16 le16(const QByteArray &b, int at) {
    if (at + 2 > b.size())
        return 0;
    const auto *u = reinterpret_cast<const unsigned char *>(b.constData() + at);
    return quint16(u[0] | u[1] << 8);
}

// Decodes only when the image fits in maxBytes: a compressed picture of a few kilobytes can
// claim hundreds of megabytes once decoded.
QImage decodeWithReader(const QByteArray &bytes, const char *format, qint64 maxBytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // The size comes from the picture's header before any pixel is decoded. At 4 bytes a pixel,
    // 1000 by 1000 counts as 4,000,000 bytes.
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() * 4 > maxBytes)
        return {};
    QImage image = reader.read();
    // Catches what the estimate missed: a format that gave no size in advance, or one with more
    // than 4 bytes a pixel. A failed read gives a null image of 0 bytes, which passes through as
    // null.
    if (image.sizeInBytes() > maxBytes)
        return {};
    return image;
}

// A device-independent bitmap lacks only the file header of a .bmp.
QImage decodeDib(const QByteArray &dib, qint64 maxBytes) {
    // The header starts with its own length, and 12 bytes is the shortest form accepted. The upper
    // bound keeps the header within the data.
    const quint32 headerSize = le32(dib, 0);
    if (headerSize < 12 || headerSize > quint32(dib.size()))
        return {};
    quint32 paletteBytes = 0;
    if (headerSize >= 40) {
        const quint16 bitCount = le16(dib, 14);
        const quint32 compression = le32(dib, 16);
        const quint32 used = le32(dib, 32);
        // Up to 8 bits a pixel, a colour table of 4-byte entries follows the header; a count of 0
        // means the full table. With 8 bits that is 256 * 4 = 1024 bytes, so the pixels start at
        // 14 + 40 + 1024 = 1078.
        if (bitCount <= 8)
            paletteBytes = (used ? std::min<quint32>(used, 256) : (1u << bitCount)) * 4;
        // With a 40-byte header, compression 3 puts three 4-byte colour masks after the header.
        // Longer headers hold the masks inside, so nothing is added for them.
        if (headerSize == 40 && compression == 3)
            paletteBytes += 12;
    } else {
        const quint16 bitCount = le16(dib, 10);
        // The short header uses table entries of 3 bytes and has no field for their number.
        if (bitCount <= 8)
            paletteBytes = (1u << bitCount) * 3;
    }
    QByteArray file("BM", 2);
    const quint32 total = quint32(dib.size()) + 14;
    const quint32 offset = 14 + headerSize + paletteBytes;
    // Total size, four reserved bytes and pixel offset, all little-endian; with "BM" they make up
    // the 14 bytes counted above.
    const char fields[12] = {
        char(total),  char(total >> 8),  char(total >> 16),  char(total >> 24), 0, 0, 0, 0,
        char(offset), char(offset >> 8), char(offset >> 16), char(offset >> 24)};
    file.append(fields, 12);
    file.append(dib);
    return decodeWithReader(file, "BMP", maxBytes);
}

// A device-dependent bitmap: raw rows, top-down. Only the simple depths are shown.
QImage decodeWbitmap(const PictureInfo &info, qint64 maxBytes) {
    const int w = info.picw, h = info.pich, bpp = info.bitsPixel;
    if (w <= 0 || h <= 0 || w > 30000 || h > 30000 || (bpp != 1 && bpp != 24 && bpp != 32))
        return {};
    // Rows are rounded up to whole bytes, and to an even number of bytes when the RTF gives no row
    // width. Three pixels of 24 bits need 9 bytes and take 10.
    const qint64 minStride = (qint64(w) * bpp + 7) / 8;
    const qint64 stride = info.widthBytes > 0 ? info.widthBytes : ((minStride + 1) / 2) * 2;
    // The data must cover all rows, since the loop below reads them without further checks.
    if (stride < minStride || stride * h > info.data.size() ||
        qint64(w) * h * 4 > std::min(kMaxBitmapBytes, maxBytes))
        return {};
    QImage image(w, h, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    const auto *bits = reinterpret_cast<const unsigned char *>(info.data.constData());
    for (int y = 0; y < h; ++y) {
        const unsigned char *row = bits + stride * y;
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // The highest bit of a byte is the leftmost pixel, and a set bit is white.
            if (bpp == 1)
                out[x] = (row[x / 8] >> (7 - x % 8)) & 1 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
            else {
                // Pixels are stored blue, green, red; the fourth byte at 32 bits is ignored.
                const unsigned char *px = row + x * (bpp / 8);
                out[x] = qRgb(px[2], px[1], px[0]);
            }
        }
    }
    return image;
}

// The document that pays for the pictures read into doc: doc itself, or the document it was
// charged to (and so on, for a fragment of a fragment).
QTextDocument &budgetOwner(QTextDocument &doc) {
    QTextDocument *owner = &doc;
    // The depth limit ends the walk even if the owners were to form a ring.
    for (int depth = 0; depth < 16; ++depth) {
        auto *next =
            qobject_cast<QTextDocument *>(owner->property(kBudgetOwnerProperty).value<QObject *>());
        if (!next || next == owner)
            break;
        owner = next;
    }
    return *owner;
}

} // namespace

// Takes the first size available: the goal size, the picture's own extent, the decoded image, and
// finally 32 by 32. A metafile extent of 2540 is one inch, or 96 pixels; with a scale of 50 it is
// shown at 48. A scale of 0 or less counts as 100 percent.
QSizeF displaySize(const PictureInfo &info, const QImage &decoded) {
    double w = 0, h = 0;
    const bool metafile = info.kind == PicEmf || info.kind == PicWmf || info.kind == PicOther;
    if (info.goalw > 0 && info.goalh > 0) {
        w = qd::twipsToPixelsExact(info.goalw);
        h = qd::twipsToPixelsExact(info.goalh);
    } else if (!metafile && info.picw > 0 && info.pich > 0) {
        w = info.picw;
        h = info.pich;
    } else if (metafile && info.picw > 0 && info.pich > 0) {
        // Metafile extents are in hundredths of a millimetre.
        w = info.picw / 2540.0 * 96.0;
        h = info.pich / 2540.0 * 96.0;
    } else if (!decoded.isNull()) {
        w = decoded.width();
        h = decoded.height();
    } else {
        w = h = 32;
    }
    const double sx = info.scalex > 0 ? info.scalex / 100.0 : 1.0;
    const double sy = info.scaley > 0 ? info.scaley / 100.0 : 1.0;
    return QSizeF(std::clamp(w * sx, 1.0, kMaxShown), std::clamp(h * sy, 1.0, kMaxShown));
}

QImage placeholderImage() {
    // One bitmap for every placeholder, stretched to each picture's size when drawn: a bitmap
    // per picture would let a few bytes of input ({\pict\picwgoal30000...}) claim megabytes.
    static const QImage shared = [] {
        constexpr int side = 32;
        QImage image(side, side, QImage::Format_RGB32);
        image.fill(qRgb(0xF0, 0xF0, 0xF0));
        const QRgb frame = qRgb(0xA0, 0xA0, 0xA0);
        for (int i = 0; i < side; ++i) {
            image.setPixel(i, 0, frame);
            image.setPixel(i, side - 1, frame);
            image.setPixel(0, i, frame);
            image.setPixel(side - 1, i, frame);
        }
        return image;
    }();
    return shared;
}

// Kinds without a decoder, metafiles among them, give a null image, which pictureFormat replaces
// with the placeholder.
QImage decodePicture(const PictureInfo &info, qint64 maxBytes) {
    switch (info.kind) {
    case PicPng:
        return decodeWithReader(info.data, "PNG", maxBytes);
    case PicJpeg:
        return decodeWithReader(info.data, "JPEG", maxBytes);
    case PicDib:
        return decodeDib(info.data, maxBytes);
    case PicWbitmap:
        return decodeWbitmap(info, maxBytes);
    default:
        return {};
    }
}

QString addImageResource(QTextDocument &doc, const QImage &image) {
    // One counter serves all documents, so a name made for a fragment can't collide with one in
    // its target.
    static std::atomic<int> counter{0};
    const QString name = QStringLiteral("qdrtf-picture:%1").arg(++counter);
    doc.addResource(QTextDocument::ImageResource, QUrl(name), QVariant(image));
    return name;
}

QImage resourceImage(const QTextDocument &doc, const QString &name) {
    return doc.resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
}

QTextImageFormat pictureFormat(QTextDocument &doc, const PictureInfo &info,
                               const QTextCharFormat &base) {
    // Past the document's budget a picture shows as a placeholder of its size; its bytes are
    // kept all the same, so nothing is lost on save.
    QTextDocument &budget = budgetOwner(doc);
    const qint64 used = budget.property(kDecodedBytesProperty).toLongLong();
    // What is left can drop below 0 when the limit is lowered after pictures were read, so it is
    // held at 0, and then nothing more is decoded.
    QImage image = decodePicture(info, std::max<qint64>(0, g_pictureMemoryLimit - used));
    if (!image.isNull())
        budget.setProperty(kDecodedBytesProperty, used + image.sizeInBytes());
    // Computed before the placeholder is put in, or a picture that failed to decode could take its
    // size from the placeholder.
    const QSizeF size = displaySize(info, image);
    if (image.isNull())
        image = placeholderImage();
    QTextImageFormat format;
    // The base format goes in first, so that the image properties set below win over its own.
    format.merge(base);
    format.setObjectType(QTextFormat::ImageObject);
    format.setName(addImageResource(doc, image));
    format.setWidth(size.width());
    format.setHeight(size.height());
    format.setProperty(PropPicData, info.data);
    format.setProperty(PropPicHeader, info.header);
    format.setProperty(PropPicKind, info.kind);
    return format;
}

// The pixel size goes into picw and pich, the shown size into the goal fields in twips. The header
// text repeats the same four numbers and must stay in step with them.
PictureInfo pngPicture(const QImage &image, int shownWidth, int shownHeight) {
    PictureInfo info;
    info.kind = PicPng;
    QBuffer buffer(&info.data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    info.picw = image.width();
    info.pich = image.height();
    info.goalw = int(qd::pixelsToTwipsExact(shownWidth));
    info.goalh = int(qd::pixelsToTwipsExact(shownHeight));
    info.header = QStringLiteral("\\pngblip\\picw%1\\pich%2\\picwgoal%3\\pichgoal%4")
                      .arg(info.picw)
                      .arg(info.pich)
                      .arg(info.goalw)
                      .arg(info.goalh);
    return info;
}

// Resets the count kept on this document itself; a fragment's count sits on its owner and is not
// touched.
void resetDecodedPictureBytes(QTextDocument &doc) {
    doc.setProperty(kDecodedBytesProperty, 0);
}

void chargePictures(QTextDocument &fragment, QTextDocument &target) {
    // The final owner is stored, not the target, which keeps the chain short. A document that
    // would end up paying for itself is left without an owner.
    QTextDocument &owner = budgetOwner(target);
    if (&owner == &fragment)
        return;
    fragment.setProperty(kBudgetOwnerProperty, QVariant::fromValue<QObject *>(&owner));
    // A fragment that outlives the page goes back to a budget of its own.
    QObject::connect(&owner, &QObject::destroyed, &fragment,
                     [&fragment] { fragment.setProperty(kBudgetOwnerProperty, QVariant()); });
}

} // namespace qd::rtf::detail

namespace qd::rtf {

// A negative limit becomes 0, at which every new picture shows as a placeholder. Pictures already
// decoded stay as they are.
void setPictureMemoryLimit(qint64 bytes) {
    detail::g_pictureMemoryLimit = std::max<qint64>(0, bytes);
}
qint64 pictureMemoryLimit() {
    return detail::g_pictureMemoryLimit;
}

void chargePicturesTo(QTextDocument &fragment, QTextDocument &target) {
    detail::chargePictures(fragment, target);
}

void insertPicture(QTextCursor &cursor, const QImage &image) {
    if (image.isNull() || !cursor.document())
        return;
    // The image is encoded to PNG and then decoded again by pictureFormat, so inserted pictures
    // count against the budget too. Over budget, the placeholder is shown while the PNG bytes are
    // kept.
    const detail::PictureInfo info = detail::pngPicture(image, image.width(), image.height());
    QTextCharFormat base = cursor.charFormat();
    cursor.insertImage(detail::pictureFormat(*cursor.document(), info, base));
}

} // namespace qd::rtf
