#include "CryptAPI.h"

#include "platform/codepage/codepage.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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
    if (key.isEmpty())
        return;
    std::array<std::uint8_t, 256> s;
    for (int i = 0; i < 256; ++i)
        s[size_t(i)] = std::uint8_t(i);
    const auto *k = reinterpret_cast<const std::uint8_t *>(key.constData());
    const qsizetype klen = key.size();
    std::uint8_t j = 0;
    for (int i = 0; i < 256; ++i) {
        j = std::uint8_t(j + s[size_t(i)] + k[i % klen]);
        std::swap(s[size_t(i)], s[j]);
    }
    std::uint8_t x = 0, y = 0;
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
    QSaveFile file(FileName);
    // The old file is only replaced once the new one is complete. Unbuffered, so that a short
    // write (full disk, size limit) shows in write()'s count: a buffered flush can lose it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        file.write(Bytes) != Bytes.size() || !file.commit()) {
        if (Error) {
            *Error = file.errorString();
            if (file.error() == QFileDevice::NoError || Error->isEmpty())
                *Error = QCoreApplication::translate("CryptAPI", "The file could not be written "
                                                                 "completely.");
        }
        file.cancelWriting();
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
    const QFileInfo info(FileName);
    if (FileName.isEmpty() || !info.exists())
        return fail(QCoreApplication::translate("CryptAPI", "The file does not exist."));
    if (!info.isFile())
        return fail(QCoreApplication::translate("CryptAPI", "Not a file."));
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());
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
