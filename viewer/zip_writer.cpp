/*
 * Builds a zip archive in memory and writes it to disk in one go. Adding an entry fixes its packed
 * bytes, checksum and original size at once, so bytes() only has to lay them out. It makes a
 * single pass over the entries, filling the local records and the central directory side by side,
 * then joins the two and closes with the end record. save() calls bytes() afresh and changes no
 * entry.
 */
#include "viewer/zip_writer.h"

#include "common/mdlLanguage.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <zlib.h>

namespace qd::zip {

namespace {

void put16(QByteArray &out, quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void put32(QByteArray &out, quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

quint32 crcOf(const QByteArray &data) {
    return quint32(
        ::crc32(0L, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
}

// Raw deflate (no zlib header), as zip entries hold it.
QByteArray deflateRaw(const QByteArray &data) {
    z_stream zs{};
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        return {};
    // deflateBound gives the worst-case size, so the single Z_FINISH call below has room to
    // complete without a loop.
    QByteArray out(int(deflateBound(&zs, uLong(data.size()))), Qt::Uninitialized);
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    out.resize(qsizetype(zs.total_out));
    deflateEnd(&zs);
    return rc == Z_STREAM_END ? out : QByteArray();
}

} // namespace

void Writer::addStored(const QByteArray &name, const QByteArray &data) {
    m_entries.append({name, data, crcOf(data), quint32(data.size()), 0});
}

void Writer::addDeflated(const QByteArray &name, const QByteArray &data) {
    const QByteArray packed = deflateRaw(data);
    // Even empty input deflates to a few bytes, so an empty result means deflate failed; the entry
    // is then kept uncompressed.
    if (packed.isEmpty() && !data.isEmpty()) {
        addStored(name, data);
        return;
    }
    m_entries.append({name, packed, crcOf(data), quint32(data.size()), 8});
}

QByteArray Writer::bytes() const {
    QByteArray out, central;
    for (const Entry &e : m_entries) {
        // Must be taken before the header is appended, as the central record points back to it.
        // With an 8-byte name and 39 data bytes first, the second entry starts at 30 + 8 + 39 =
        // 77.
        const quint32 offset = quint32(out.size());
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, 0x0800); // names in UTF-8
        put16(out, e.method);
        put16(out, 0);    // time
        // Month 1 shifted left by 5, plus day 1, gives 0x21; the year bits count from 1980.
        put16(out, 0x21); // date: 1980-01-01
        put32(out, e.crc);
        put32(out, quint32(e.data.size()));
        put32(out, e.size);
        put16(out, quint16(e.name.size()));
        put16(out, 0);
        out += e.name;
        out += e.data;

        put32(central, 0x02014b50);
        put16(central, 20);
        put16(central, 20);
        put16(central, 0x0800);
        put16(central, e.method);
        put16(central, 0);
        put16(central, 0x21);
        put32(central, e.crc);
        put32(central, quint32(e.data.size()));
        put32(central, e.size);
        put16(central, quint16(e.name.size()));
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put32(central, 0);
        put32(central, offset);
        central += e.name;
    }
    const quint32 centralOffset = quint32(out.size());
    out += central;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint16(m_entries.size()));
    put16(out, quint16(m_entries.size()));
    put32(out, quint32(central.size()));
    put32(out, centralOffset);
    put16(out, 0);
    return out;
}

bool Writer::save(const QString &path, QString *error) const {
    if (QFileInfo(path).isDir()) {
        if (error)
            *error = mdlLanguage::GetLangString(5012);
        return false;
    }
    QSaveFile file(path);
    const QByteArray data = bytes();
    // The order matters: only commit() replaces the target, and it is not reached after a failed
    // open or short write.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace qd::zip
