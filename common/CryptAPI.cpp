#include "CryptAPI.h"

#include "platform/codepage/codepage.h"
#include "platform/files/files.h"

#include <QCoreApplication>
#include <QCryptographicHash>

#include <array>
#include <cstdint>

QByteArray CryptAPI::DeriveKey(const QString &Password) {
    // What the Windows base provider derives for RC4 from an MD5 hash: a 40-bit key taken from
    // the start of the hash, followed by its default salt of 11 zero bytes.
    const QByteArray digest =
        QCryptographicHash::hash(qd::codepage::fromUnicode(Password), QCryptographicHash::Md5);
    QByteArray key = digest.left(5);
    key.append(11, '\0');
    return key;
}

void CryptAPI::Rc4(char *data, qsizetype size, const QByteArray &key) {
    Stream(key).apply(data, size);
}

CryptAPI::Stream::Stream(const QByteArray &key) {
    if (key.isEmpty()) {
        m_none = true;
        return;
    }
    for (int i = 0; i < 256; ++i)
        m_s[size_t(i)] = std::uint8_t(i);
    const auto *k = reinterpret_cast<const std::uint8_t *>(key.constData());
    const qsizetype klen = key.size();
    std::uint8_t j = 0;
    for (int i = 0; i < 256; ++i) {
        j = std::uint8_t(j + m_s[size_t(i)] + k[i % klen]);
        std::swap(m_s[size_t(i)], m_s[j]);
    }
}

void CryptAPI::Stream::apply(char *data, qsizetype size) {
    m_offset += size;
    if (m_none)
        return;
    std::uint8_t x = m_x, y = m_y;
    std::uint8_t *s = m_s.data();
    auto *p = reinterpret_cast<std::uint8_t *>(data);
    for (qsizetype n = 0; n < size; ++n) {
        x = std::uint8_t(x + 1);
        const std::uint8_t sx = s[x];
        y = std::uint8_t(y + sx);
        const std::uint8_t sy = s[y];
        s[x] = sy;
        s[y] = sx;
        p[n] ^= s[std::uint8_t(sx + sy)];
    }
    m_x = x;
    m_y = y;
}

void CryptAPI::Stream::skip(qint64 count) {
    if (count <= 0)
        return;
    m_offset += count;
    if (m_none)
        return;
    std::uint8_t x = m_x, y = m_y;
    std::uint8_t *s = m_s.data();
    for (qint64 n = 0; n < count; ++n) {
        x = std::uint8_t(x + 1);
        const std::uint8_t sx = s[x];
        y = std::uint8_t(y + sx);
        s[x] = s[y];
        s[y] = sx;
    }
    m_x = x;
    m_y = y;
}

void CryptAPI::setKey(const QString &Key) {
    m_key = Key;
}

void CryptAPI::useKey(const QString &Key) {
    if (!Key.isEmpty())
        m_key = Key;
}

void CryptAPI::cipher(QByteArray &bytes) {
    Rc4(bytes.data(), bytes.size(), DeriveKey(m_key));
}

void CryptAPI::EncryptByte(QByteArray &ByteArray, const QString &Key) {
    useKey(Key);
    cipher(ByteArray);
}

void CryptAPI::DecryptByte(QByteArray &ByteArray, const QString &Key) {
    EncryptByte(ByteArray, Key);
}

QString CryptAPI::EncryptString(const QString &Text, const QString &Key) {
    useKey(Key);
    QByteArray bytes = qd::codepage::fromUnicode(Text);
    cipher(bytes);
    return qd::codepage::toUnicode(bytes);
}

QString CryptAPI::DecryptString(const QString &Text, const QString &Key) {
    return EncryptString(Text, Key);
}

bool CryptAPI::EncryptFile(const QString &Text, const QString &FileName, const QString &Key,
                           QString *Error) {
    return EncryptFileBytes(qd::codepage::fromUnicode(Text), FileName, Key, Error);
}

bool CryptAPI::EncryptFileBytes(QByteArray Bytes, const QString &FileName, const QString &Key,
                                QString *Error) {
    useKey(Key);
    cipher(Bytes);
    // Replaced only once the new file is complete and on disk; a full disk names itself.
    QString why;
    if (!qd::files::writeFile(FileName, Bytes, &why)) {
        if (Error)
            *Error = why;
        return false;
    }
    if (Error)
        Error->clear();
    return true;
}

std::optional<QByteArray> CryptAPI::DecryptFileBytes(const QString &FileName, const QString &Key,
                                                     QString *Error) {
    useKey(Key);
    auto fail = [Error](const QString &why) -> std::optional<QByteArray> {
        if (Error)
            *Error = why;
        return std::nullopt;
    };
    qd::files::ReadResult read = qd::files::readFile(FileName, qd::files::kMaxDocumentSize);
    if (read.status == qd::files::ReadStatus::Missing)
        return fail(QCoreApplication::translate("CryptAPI", "The file does not exist."));
    if (!read.ok())
        return fail(read.error);
    QByteArray bytes = std::move(read.bytes);
    if (bytes.isEmpty())
        return fail(QCoreApplication::translate("CryptAPI", "The file is empty."));
    cipher(bytes);
    if (Error)
        Error->clear();
    return bytes;
}

std::optional<QString> CryptAPI::DecryptFile(const QString &FileName, const QString &Key,
                                             QString *Error) {
    std::optional<QByteArray> bytes = DecryptFileBytes(FileName, Key, Error);
    if (!bytes)
        return std::nullopt;
    return qd::codepage::toUnicode(*bytes);
}
