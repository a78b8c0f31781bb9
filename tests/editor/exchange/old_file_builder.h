#pragma once
// Builds files of the older program's format for the tests: tagged values back to back, each a
// 16-bit type code and its data, little-endian.
#include <QByteArray>
#include <QList>
#include <QtEndian>

#include <cstring>

namespace qdtest {

class OldFile {
public:
    OldFile &empty() { return code(0); }
    OldFile &null() { return code(1); }
    OldFile &integer(qint16 v) { return code(2).put(v); }
    OldFile &longValue(qint32 v) { return code(3).put(v); }
    OldFile &single(float v) {
        quint32 bits;
        std::memcpy(&bits, &v, sizeof bits);
        return code(4).put(bits);
    }
    OldFile &doubleValue(double v) {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        return code(5).put(bits);
    }
    OldFile &currency(qint64 units) { return code(6).put(units); }
    OldFile &date(double days) {
        quint64 bits;
        std::memcpy(&bits, &days, sizeof bits);
        return code(7).put(bits);
    }
    // Bytes of the ANSI code page.
    OldFile &text(const QByteArray &bytes) {
        code(8).put(quint16(bytes.size()));
        m_bytes += bytes;
        return *this;
    }
    OldFile &boolean(bool v) { return code(11).put(qint16(v ? -1 : 0)); }
    OldFile &byte(quint8 v) {
        code(17);
        m_bytes += char(v);
        return *this;
    }
    OldFile &raw(const QByteArray &bytes) {
        m_bytes += bytes;
        return *this;
    }
    OldFile &code(quint16 c) { return put(c); }
    // `count` empty values.
    OldFile &empties(int count) {
        for (int i = 0; i < count; ++i)
            empty();
        return *this;
    }
    QByteArray bytes() const { return m_bytes; }
    qsizetype size() const { return m_bytes.size(); }

private:
    template <typename T> OldFile &put(T v) {
        const T little = qToLittleEndian(v);
        m_bytes.append(reinterpret_cast<const char *>(&little), sizeof little);
        return *this;
    }
    QByteArray m_bytes;
};

// One question of an old test: its text, up to four answers, the points and the right answer.
struct OldQuestion {
    QByteArray text;
    QByteArray answers[4];
    int right = 1;
};

// A whole old test: hint, count, password, the unused values 3 to 19, then ten values per
// question (text, four answers, three unused, points, right answer).
inline OldFile oldTest(const QByteArray &hint, const QList<OldQuestion> &questions,
                       const QByteArray &password = QByteArray()) {
    OldFile f;
    f.text(hint).integer(qint16(questions.size())).text(password).empties(17);
    for (const OldQuestion &q : questions) {
        f.text(q.text);
        for (const QByteArray &a : q.answers)
            f.text(a);
        f.empties(3).integer(1).integer(qint16(q.right));
    }
    return f;
}

} // namespace qdtest
