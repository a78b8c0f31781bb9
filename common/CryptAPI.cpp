/*
 * Enciphers and deciphers texts, byte arrays and whole files with one symmetric operation, so each
 * decrypting call runs the same steps as its encrypting one. The object remembers the last
 * password, and the key is derived from it again for every operation, which therefore starts at
 * the beginning of the key stream. The file calls report failure through their result and an
 * optional reason. Stream keeps the cipher state between calls instead, for data that arrives in
 * pieces.
 */
#include "CryptAPI.h"

#include "platform/codepage/codepage.h"
#include "platform/files/files.h"

#include <QCoreApplication>

#include <algorithm>

// The RC4 of libcrypto's low-level interface: the EVP one needs the legacy provider loaded.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/md5.h>
#include <openssl/rc4.h>

QByteArray CryptAPI::DeriveKey(const QString &Password) {
    // What the Windows base provider derives for RC4 from an MD5 hash: a 40-bit key taken from
    // the start of the hash, followed by its default salt of 11 zero bytes.
    const QByteArray bytes = qd::codepage::fromUnicode(Password);
    unsigned char digest[MD5_DIGEST_LENGTH];
    MD5(reinterpret_cast<const unsigned char *>(bytes.constData()), size_t(bytes.size()), digest);
    QByteArray key(reinterpret_cast<const char *>(digest), 5);
    key.append(11, '\0');
    return key;
}

// The state is set up anew on each call, so data split over two calls does not continue the key
// stream; Stream is for that. An empty key leaves the data as it is.
void CryptAPI::Rc4(char *data, qsizetype size, const QByteArray &key) {
    if (key.isEmpty() || size <= 0)
        return;
    RC4_KEY state;
    RC4_set_key(&state, int(key.size()), reinterpret_cast<const unsigned char *>(key.constData()));
    auto *p = reinterpret_cast<unsigned char *>(data);
    RC4(&state, size_t(size), p, p);
}

CryptAPI::Stream::Stream(const QByteArray &key) {
    // The header declares the state as plain bytes and so needs no libcrypto include; this stops
    // the build if they are too few.
    static_assert(sizeof(RC4_KEY) <= sizeof(m_state), "the stream's state holds libcrypto's");
    if (key.isEmpty()) {
        m_none = true;
        return;
    }
    RC4_set_key(reinterpret_cast<RC4_KEY *>(m_state), int(key.size()),
                reinterpret_cast<const unsigned char *>(key.constData()));
}

void CryptAPI::Stream::apply(char *data, qsizetype size) {
    if (size <= 0)
        return;
    // Counted before the empty-key return, so offset() stays right for unchanged data too.
    m_offset += size;
    if (m_none)
        return;
    auto *p = reinterpret_cast<unsigned char *>(data);
    RC4(reinterpret_cast<RC4_KEY *>(m_state), size_t(size), p, p);
}

void CryptAPI::Stream::skip(qint64 count) {
    if (count <= 0)
        return;
    if (m_none) {
        m_offset += count;
        return;
    }
    // The key stream is made over a scratch buffer that stays in the cache.
    alignas(64) static thread_local unsigned char scratch[16384];
    // RC4 cannot jump ahead, so the time grows with count. Skipping 40000 takes steps of 16384,
    // 16384 and 7232. What the buffer holds does not matter, and apply moves the offset.
    while (count > 0) {
        const qint64 n = std::min<qint64>(count, qint64(sizeof scratch));
        apply(reinterpret_cast<char *>(scratch), qsizetype(n));
        count -= n;
    }
}

void CryptAPI::setKey(const QString &Key) {
    m_key = Key;
}

// An empty Key means the stored one, so only setKey can go back to the empty password.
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
    // Cipher bytes can take any value, so the text comes back only where the code page maps them
    // to characters and back unchanged.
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

// Bytes is taken by value, so enciphering in place leaves the caller's array alone.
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
    // Stored before the file is read, so the key stays in use for later calls even if reading
    // fails.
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
    // Success says only that the file was read: a wrong key gives other bytes, not nullopt, and
    // the caller has to judge the content.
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
