/*
 * Reads a sequence of tagged binary values and rebuilds a test from them by position.
 * OldValueReader takes one value at a time from the bytes, and OldValue turns it into text or a
 * number for whoever needs it. importOldTest first reads just enough to learn the question count,
 * checks it, then reads the rest and picks each question's fields out of a block of ten values.
 * The test is put together in a document of its own and handed over as the last step.
 */
#include "editor/exchange/old_format.h"

#include "common/file_format.h"
#include "common/mdlCommonFunction.h"
#include "common/mdlLanguage.h"
#include "common/testdoc.h"
#include "platform/codepage/codepage.h"

#include <QDateTime>
#include <QLocale>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <vector>

using mdlCommonFunction::AddNode;
using mdlLanguage::GetLangStringFormat;

namespace qd::exchange {

namespace {

// Without the option a value such as 12345.5 could come out with a thousands separator in it.
QLocale userLocale() {
    QLocale loc;
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    return loc;
}

QString currencyText(qint64 units) {
    // Whole units and four places, trailing zeros dropped, without going through a float.
    const bool negative = units < 0;
    // Negating in unsigned arithmetic also works for the lowest 64-bit value, whose positive
    // counterpart does not fit a qint64.
    const quint64 magnitude = negative ? quint64(0) - quint64(units) : quint64(units);
    QString out = QString::number(magnitude / 10000);
    // The padding to four digits keeps leading zeros: 10050 units are 1 and "0050", which is cut
    // to "005" and gives 1.005. For a whole amount nothing remains and no separator is written.
    QString fraction = QStringLiteral("%1").arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    if (!fraction.isEmpty())
        out += userLocale().decimalPoint() + fraction;
    return negative ? u'-' + out : out;
}

QString dateText(double days) {
    // The limit keeps the day count well within what the conversion to qint64 and the date
    // arithmetic can hold. Anything beyond it, or not finite, is shown as a plain number.
    if (!std::isfinite(days) || std::fabs(days) > 3.0e6)
        return userLocale().toString(days, 'g', 15);
    const QDateTime base(QDate(1899, 12, 30), QTime(0, 0));
    // Negative dates count whole days back and the fraction forward, as the old program did.
    const double whole = std::trunc(days);
    // For -1.25 the whole part is -1, which is 29 December 1899, and the fraction is 0.25, which
    // is 06:00.
    const double fraction = std::fabs(days - whole);
    const QDate date = base.date().addDays(qint64(whole));
    const qint64 ms = qint64(std::llround(fraction * 86400000.0));
    if (ms == 0)
        return QLocale().toString(date, QLocale::ShortFormat);
    // A fraction just below one can round up to 86400000 ms, and QTime would wrap that to midnight
    // of the same day. The cap keeps it at the last millisecond.
    const QTime time = QTime(0, 0).addMSecs(int(std::min<qint64>(ms, 86399999)));
    return QLocale().toString(date, QLocale::ShortFormat) + u' ' +
           QLocale().toString(time, QLocale::LongFormat);
}

// Copying the bytes avoids a misaligned read, since values follow one another without padding. The
// caller must have checked that sizeof(T) bytes are there.
template <typename T> T readLittle(const char *data) {
    T value;
    std::memcpy(&value, data, sizeof(T));
    return qFromLittleEndian(value);
}

} // namespace

bool OldValue::isNumber() const {
    switch (type) {
    case Type::Integer:
    case Type::Long:
    case Type::Single:
    case Type::Double:
    case Type::Currency:
    case Type::Date:
    case Type::Boolean:
    case Type::Byte:
        return true;
    case Type::Empty:
    case Type::Null:
    case Type::Text:
        break;
    }
    return false;
}

// Single and Double are cut to the digits their formats can hold, 7 and 15, so that a Single of
// 0.1 reads 0.1 and not 0.100000001490116.
QString OldValue::text() const {
    switch (type) {
    case Type::Empty:
    case Type::Null:
        return QString();
    case Type::Text:
        return qd::codepage::toUnicode(textBytes);
    case Type::Integer:
    case Type::Long:
    case Type::Byte:
        return QString::number(qint64(number));
    case Type::Single:
        return userLocale().toString(number, 'g', 7);
    case Type::Double:
        return userLocale().toString(number, 'g', 15);
    case Type::Currency:
        return currencyText(currency);
    case Type::Date:
        return dateText(number);
    case Type::Boolean:
        return number != 0 ? QStringLiteral("True") : QStringLiteral("False");
    }
    return QString();
}

// The test goes by type: a Boolean no or a zero Date is blank, but the text "0" is not, as it has
// a byte in it.
bool OldValue::isBlank() const {
    if (type == Type::Empty || type == Type::Null)
        return true;
    if (type == Type::Text)
        return textBytes.isEmpty();
    return number == 0;
}

std::optional<double> OldValue::asNumber() const {
    if (isNumber())
        return number;
    if (type == Type::Text) {
        const QString t = text().trimmed();
        if (t.isEmpty())
            return std::nullopt;
        bool ok = false;
        const double value = qd::readDecimal(t, &ok);
        if (ok && std::isfinite(value))
            return value;
    }
    return std::nullopt;
}

// The offset, the position and the caller's value change only on Ok, so a failed call can be
// repeated with the same result. The type code is stored as soon as two bytes are there, which
// lets the caller name an unknown one.
OldValueReader::Status OldValueReader::next(OldValue &value) {
    const qsizetype left = m_bytes.size() - m_offset;
    if (left <= 0)
        return Status::End;
    if (left < 2)
        return Status::Truncated;
    const char *p = m_bytes.data() + m_offset;
    m_lastType = readLittle<quint16>(p);
    qsizetype need = 0;
    using T = OldValue::Type;
    switch (m_lastType) {
    case quint16(T::Empty):
    case quint16(T::Null):
        need = 0;
        break;
    case quint16(T::Integer):
    case quint16(T::Boolean):
    case quint16(T::Text): // the byte count; the bytes follow
        need = 2;
        break;
    case quint16(T::Long):
    case quint16(T::Single):
        need = 4;
        break;
    case quint16(T::Double):
    case quint16(T::Currency):
    case quint16(T::Date):
        need = 8;
        break;
    case quint16(T::Byte):
        need = 1;
        break;
    default:
        return Status::UnknownType;
    }
    // This covers the fixed part only; for a text that is the byte count, and the bytes themselves
    // are checked once the count is known.
    if (left - 2 < need)
        return Status::Truncated;
    const char *d = p + 2;
    OldValue v;
    v.type = T(m_lastType);
    switch (v.type) {
    case T::Empty:
    case T::Null:
        break;
    case T::Integer:
        v.number = readLittle<qint16>(d);
        break;
    case T::Boolean:
        // Any non-zero value is brought to -1, so that yes has a single numeric form.
        v.number = readLittle<qint16>(d) != 0 ? -1 : 0;
        break;
    case T::Long:
        v.number = readLittle<qint32>(d);
        break;
    case T::Single: {
        const quint32 bits = readLittle<quint32>(d);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        v.number = f;
        break;
    }
    case T::Double:
    case T::Date: {
        const quint64 bits = readLittle<quint64>(d);
        std::memcpy(&v.number, &bits, sizeof v.number);
        break;
    }
    case T::Currency:
        v.currency = readLittle<qint64>(d);
        v.number = double(v.currency) / 10000.0;
        break;
    case T::Byte:
        v.number = uchar(*d);
        break;
    // A text of 5 bytes takes 9 in all: two for the type, two for the count and the bytes. need
    // grows from 2 to 7, and the offset below moves on by 2 + need.
    case T::Text: {
        const qsizetype count = readLittle<quint16>(d); // unsigned: texts up to 65535 bytes
        if (left - 4 < count)
            return Status::Truncated;
        v.textBytes = QByteArray(d + 2, count);
        need += count;
        break;
    }
    }
    m_offset += 2 + need;
    ++m_position;
    value = std::move(v);
    return Status::Ok;
}

double roundHalfEven(double value) {
    // So 2.5 gives 2 and 3.5 gives 4.
    return std::nearbyint(value); // the default rounding mode: to nearest, ties to even
}

QString oldTextToRtf(const QString &text) {
    return textToRtf(text, QStringLiteral("Times New Roman"), 14.25);
}

bool importOldTest(QByteArrayView bytes, const QString &path, qd::xml::Document &doc,
                   ImportError &error) {
    const QString file = shownPath(path);
    if (bytes.isEmpty()) {
        error.message = GetLangStringFormat(5251, "|1", file);
        return false;
    }
    OldValueReader reader(bytes);
    std::vector<OldValue> values;
    // Reads up to `count` values; false (with the message set) when the file does not hold
    // them as whole values of known types.
    const auto readUpTo = [&](qsizetype count, qint64 questions) {
        // The loop goes on from what is already stored, so the second call adds to the values of
        // the first. The questions argument serves only the message for a file that ends too
        // early.
        while (qsizetype(values.size()) < count) {
            OldValue v;
            switch (reader.next(v)) {
            case OldValueReader::Status::Ok:
                values.push_back(std::move(v));
                continue;
            case OldValueReader::Status::End:
                error.message = GetLangStringFormat(5256, "|1", file, "|2", qint64(values.size()),
                                                    "|3", questions, "|4", qint64(count));
                return false;
            case OldValueReader::Status::Truncated:
                error.message =
                    GetLangStringFormat(5253, "|1", file, "|2", qint64(values.size()) + 1);
                return false;
            case OldValueReader::Status::UnknownType:
                error.message =
                    GetLangStringFormat(5254, "|1", file, "|2", qint64(values.size()) + 1, "|3",
                                        int(reader.lastTypeCode()));
                return false;
            }
        }
        return true;
    };
    // The count comes first; the values before it tell whether this is such a file at all.
    if (!readUpTo(2, 0))
        return false;
    // This reference holds only until the next readUpTo, because push_back may move the vector's
    // contents.
    const OldValue &countValue = values[1];
    std::optional<double> count;
    if (countValue.type == OldValue::Type::Empty)
        count = 0.0;
    else
        count = countValue.asNumber();
    // The rounded value is what must not be negative: -0.5 rounds to a zero and passes as no
    // questions.
    if (!count || !std::isfinite(*count) || roundHalfEven(*count) < 0) {
        error.message = GetLangStringFormat(5255, "|1", file, "|2", countValue.text());
        return false;
    }
    const double rounded = roundHalfEven(*count);
    // Refusing here, before the second read, also bounds the number of values that a count in the
    // file can ask for.
    if (rounded > mdlCommonFunction::MaxQuestions) {
        error.message = GetLangStringFormat(5257, "|1", file, "|2", countValue.text(), "|3",
                                            mdlCommonFunction::MaxQuestions);
        return false;
    }
    const qint64 n = qint64(rounded);
    // Twenty values come before the first question and each question takes ten. With two questions
    // 40 are needed, and the last one read is at 30 + 9 = 39.
    if (!readUpTo(10 * n + 20, n))
        return false;

    qd::xml::Document built;
    qd::xml::Node questions = beginVersion1Test(built);
    for (qint64 i = 1; i <= n; ++i) {
        const qsizetype base = qsizetype(10 * (i + 1));
        qd::xml::Node quest = AddNode(questions, QStringLiteral("quest"), QString());
        AddNode(quest, QStringLiteral("question"), oldTextToRtf(values[base].text()));
        // In a question's block the text is at 0, the answers at 1 to 4, the points at 8 and the
        // number of the right answer at 9. That number is compared unrounded, so 2.5 marks none.
        const std::optional<double> right = values[base + 9].asNumber();
        for (int j = 1; j <= 4; ++j) {
            const QString text = values[base + j].text();
            // The first empty answer ends the list, even if a later slot holds text. The numbers
            // of the answers before it still match the stored number of the right one.
            if (text.isEmpty())
                break;
            qd::xml::Node answer = AddNode(quest, QStringLiteral("answer"), QString());
            AddNode(answer, QStringLiteral("text"), oldTextToRtf(text));
            AddNode(answer, QStringLiteral("is_right"),
                    right && *right == j ? QStringLiteral("1") : QStringLiteral("0"));
        }
        const OldValue &points = values[base + 8];
        AddNode(quest, QStringLiteral("point"),
                points.isBlank() ? QStringLiteral("1") : points.text());
    }
    const OldValue &tip = values[0];
    finishVersion1Test(built, values[2].text(), tip.isBlank() ? QString() : tip.text());
    // Every refusal returns before this line, so the caller's document is replaced only by a
    // finished test.
    doc = built;
    return true;
}

} // namespace qd::exchange
