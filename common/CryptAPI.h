#pragma once
// Enciphered texts and files of the test and result formats: RC4 under a 16-byte key made of the
// first 5 bytes of MD5(password's ANSI bytes) followed by 11 zero bytes. A file is the cipher of
// the text's ANSI bytes, nothing more (no header, no length, no salt); deciphering is the same
// operation as enciphering.
#include <QByteArray>
#include <QString>

#include <optional>

class CryptAPI {
public:
    // Each operation stores a non-empty Key first; without one it uses the key stored last (or
    // the empty key).
    void EncryptByte(QByteArray &ByteArray, const QString &Key = {});
    QString EncryptString(const QString &Text, const QString &Key = {});
    void DecryptByte(QByteArray &ByteArray, const QString &Key = {});
    QString DecryptString(const QString &Text, const QString &Key = {});

    // Writes the cipher of Text as the whole file, through a temporary file beside it that is
    // synced and renamed over it, so a failed write keeps the old file. False (with the system's
    // reason) on failure.
    bool EncryptFile(const QString &Text, const QString &FileName, const QString &Key = {},
                     QString *Error = nullptr);
    // The same for bytes already in the ANSI code page (large files: no text round trip).
    bool EncryptFileBytes(QByteArray Bytes, const QString &FileName, const QString &Key = {},
                          QString *Error = nullptr);

    // The deciphered text of the whole file; nullopt (with a reason) when the file is missing,
    // empty, larger than any test or result file may be (files::kMaxDocumentSize), or cannot be
    // read.
    std::optional<QString> DecryptFile(const QString &FileName, const QString &Key = {},
                                       QString *Error = nullptr);
    // The same as ANSI bytes.
    std::optional<QByteArray> DecryptFileBytes(const QString &FileName, const QString &Key = {},
                                               QString *Error = nullptr);

    // The Key property: stores the value.
    void setKey(const QString &Key);

    // The 16-byte RC4 key of a password.
    static QByteArray DeriveKey(const QString &Password);
    // RC4 over data in place.
    static void Rc4(char *data, qsizetype size, const QByteArray &key);

    // The cipher as a stream, for files handled in pieces: each byte's key depends only on its
    // offset, so a piece anywhere in a file is (de)ciphered by skipping to its offset first. A
    // copy goes on from the same offset independently.
    class Stream {
    public:
        explicit Stream(const QByteArray &key);
        // (De)ciphers the next `size` bytes in place.
        void apply(char *data, qsizetype size);
        // Moves on by `count` bytes without touching data.
        void skip(qint64 count);
        qint64 offset() const { return m_offset; }

    private:
        alignas(8) unsigned char m_state[1040]{}; // libcrypto's RC4 state
        bool m_none = false;                      // the empty key: data passes unchanged
        qint64 m_offset = 0;
    };
    // A stream of the result or test file cipher under `Password`.
    static Stream StreamFor(const QString &Password) { return Stream(DeriveKey(Password)); }

private:
    void useKey(const QString &Key);
    void cipher(QByteArray &bytes);

    QString m_key;
};
