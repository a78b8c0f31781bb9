#pragma once
// A small writer of zip archives (the container of OpenDocument files): entries stored or
// deflated, in the order added, the archive written whole through a temporary file.
#include <QByteArray>
#include <QList>
#include <QString>

namespace qd::zip {

class Writer {
public:
    void addStored(const QByteArray &name, const QByteArray &data);
    void addDeflated(const QByteArray &name, const QByteArray &data);
    // The archive's bytes.
    QByteArray bytes() const;
    // False with a reason when the file could not be written; an old file then stays.
    bool save(const QString &path, QString *error) const;

private:
    struct Entry {
        QByteArray name;
        QByteArray data; // as stored in the archive
        quint32 crc = 0;
        quint32 size = 0; // uncompressed
        quint16 method = 0;
    };
    QList<Entry> m_entries;
};

} // namespace qd::zip
