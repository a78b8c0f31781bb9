#pragma once
// The test files of the older program (".dat"): a bare sequence of tagged values, read into a new
// version-1 test. frmImport is the window around it.
#include "editor/exchange/import_document.h"
#include "platform/xml/xml.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace qd::exchange {

// One tagged value: a 16-bit type code, then data whose length the code gives.
struct OldValue {
    enum class Type : quint16 {
        Empty = 0,
        Null = 1,
        Integer = 2,  // 16-bit signed
        Long = 3,     // 32-bit signed
        Single = 4,   // 32-bit float
        Double = 5,   // 64-bit float
        Currency = 6, // 64-bit count of 1/10000
        Date = 7,     // 64-bit float, days since 30 December 1899
        Text = 8,     // 16-bit unsigned byte count, then the bytes (ANSI code page)
        Boolean = 11, // 16-bit, 0 no, -1 yes
        Byte = 17,
    };
    Type type = Type::Empty;
    double number = 0;    // every numeric type (Currency as its value, Boolean as 0 / -1)
    qint64 currency = 0;  // Currency: the units of 1/10000
    QByteArray textBytes; // Text

    bool isNumber() const;
    // The value's text: "" for Empty and Null, a text unchanged (decoded with the ANSI code page),
    // a number in decimal with the user's decimal separator.
    QString text() const;
    // Empty, Null, a zero number or an empty text: what the hint and the points treat as unset.
    bool isBlank() const;
    // The value as a number: itself, or a text that reads as one; none for anything else.
    std::optional<double> asNumber() const;
};

// Reads tagged values one after another; never past the end of the bytes.
class OldValueReader {
public:
    enum class Status { Ok, End, Truncated, UnknownType };
    explicit OldValueReader(QByteArrayView bytes) : m_bytes(bytes) {}
    Status next(OldValue &value);
    qsizetype offset() const { return m_offset; }
    int position() const { return m_position; } // 0-based position of the next value
    quint16 lastTypeCode() const { return m_lastType; }
    bool atEnd() const { return m_offset >= m_bytes.size(); }

private:
    QByteArrayView m_bytes;
    qsizetype m_offset = 0;
    int m_position = 0;
    quint16 m_lastType = 0;
};

// A whole number from a float: the nearest one, halves going to the even neighbour.
double roundHalfEven(double value);

// The import: the bytes of an old test file into a new version-1 test document. `path` is only
// for the messages. On a refusal `doc` is left as it was and `error` says why.
bool importOldTest(QByteArrayView bytes, const QString &path, qd::xml::Document &doc,
                   ImportError &error);

// frmImport.TextToRTF: the font of the import's rich-text box.
QString oldTextToRtf(const QString &text);

} // namespace qd::exchange
