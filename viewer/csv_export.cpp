/*
 * Turns table rows into CSV text and writes that text to disk. csvText passes each title and cell
 * through csvField, which adds the formula guard and the quoting; isNumericColumn tells it which
 * cells may keep a leading sign. The caller can ask fitsCodePage about the finished text and then
 * hand it to writeCsvFile with a matching encoding. The functions share no state.
 */
#include "viewer/csv_export.h"

#include "common/file_format.h"
#include "common/mdlLanguage.h"
#include "platform/codepage/codepage.h"

#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

namespace qd::viewer {

namespace {

bool readsAsNumber(const QString &text) {
    bool ok = false;
    qd::readDecimal(text, &ok);
    return ok;
}

} // namespace

// Positions 1 to 5 and 9 are left out because they hold text. The numbers follow the field order
// of the export, so a moved or added column must be changed here too.
bool isNumericColumn(int column) {
    // The running number, minutes, points, possible points, and the counts at the end.
    switch (column) {
    case 0:
    case 6:
    case 7:
    case 8:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
        return true;
    default:
        return false;
    }
}

bool looksLikeFormula(const QString &text) {
    if (text.isEmpty())
        return false;
    const QChar c = text.front();
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r';
}

QString csvField(const QString &text, const CsvOptions &options, bool numeric) {
    QString value = text;
    // The guard goes in before the quoting, so the apostrophe is treated as part of the value.
    // With ' as qualifier, =1 first becomes '=1 and is then written as '''=1'.
    if (looksLikeFormula(value) && !(numeric && readsAsNumber(value)))
        value.prepend(u'\'');
    QString quote = options.qualifier;
    if (quote.isEmpty()) {
        const bool needs = value.contains(options.separator) || value.contains(u'"') ||
                           value.contains(u'\r') || value.contains(u'\n');
        if (!needs)
            return value;
        quote = QStringLiteral("\"");
    }
    // Each qualifier inside the value is doubled before the outer pair is added: a"b becomes
    // "a""b".
    value.replace(quote, quote + quote);
    return quote + value + quote;
}

QString csvText(const QStringList &headers, const QList<QStringList> &rows,
                const CsvOptions &options) {
    QString out;
    const QString sep(options.separator);
    QStringList fields;
    for (QString h : headers) {
        // The CR LF pair is replaced first, so it becomes one blank; replacing the single
        // characters first would leave two.
        h.replace(QLatin1String("\r\n"), QLatin1String(" "));
        h.replace(u'\r', u' ');
        h.replace(u'\n', u' ');
        fields << csvField(h.trimmed(), options, false);
    }
    out += fields.join(sep) + QLatin1String("\r\n");
    for (const QStringList &row : rows) {
        fields.clear();
        // A cell's place in its row serves as its column number, so the running number has to be
        // in the row already.
        for (int c = 0; c < row.size(); ++c)
            fields << csvField(row[c], options, isNumericColumn(c));
        out += fields.join(sep) + QLatin1String("\r\n");
    }
    return out;
}

bool fitsCodePage(const QString &text) {
    for (const QChar c : text) {
        if (!qd::codepage::canEncode(c))
            return false;
    }
    return true;
}

bool writeCsvFile(const QString &path, const QString &text, QString *error, CsvEncoding encoding) {
    if (QFileInfo(path).isDir()) {
        if (error)
            *error = mdlLanguage::GetLangString(5012);
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray bytes = encoding == CsvEncoding::Utf8
                                 ? QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8()
                                 : qd::codepage::fromUnicode(text);
    // commit() puts the temporary file in place of the target. After a short write it is not
    // reached, and cancelWriting() drops the temporary file.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

} // namespace qd::viewer
