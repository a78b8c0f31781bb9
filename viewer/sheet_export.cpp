/*
 * Writes the results table as an .xlsx or .ods spreadsheet and hands such a file to a spreadsheet
 * program. planRow decides for each text whether it becomes a number, a date, a text or a blank,
 * and both writers turn that plan into their own format. The date order comes from the user's
 * short date in both. A caller takes a name from temporarySheetPath, passes it to writeXlsx or
 * writeOds, and then opens the file with openAsNewDocument. A cancelled export still closes and
 * saves what it has so far.
 */
#include "viewer/sheet_export.h"

#include "common/date_text.h"
#include "common/file_format.h"
#include "common/mdlLanguage.h"
#include "platform/shell/shell.h"
#include "platform/winmsg/winmsg.h"
#include "viewer/zip_writer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QXmlStreamWriter>

#include <xlsxwriter.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cmath>
#include <locale.h>
#include <optional>

namespace qd::viewer {

namespace {

// Blank text, text the decimal reader refuses, and infinities or NaN all give nullopt, which makes
// numberOrText fall back to a text cell. A spreadsheet number cell has no form for the last two.
std::optional<double> readNumber(const QString &text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double v = qd::readDecimal(t, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// An empty text becomes a blank cell but keeps its format, so an empty user name still leaves a
// cell formatted as text.
SheetCell textCell(const QString &text, const QString &format = {}) {
    SheetCell c;
    c.type = text.isEmpty() ? SheetCell::Type::Blank : SheetCell::Type::Text;
    c.text = text;
    c.format = format;
    return c;
}

SheetCell numberOrText(const QString &text, const QString &format = {}) {
    if (const auto v = readNumber(text)) {
        SheetCell c;
        c.type = SheetCell::Type::Number;
        c.number = *v;
        // The original text stays beside the number: the .ods writer stores it as the visible
        // paragraph, while the .xlsx writer uses the number alone.
        c.text = text;
        c.format = format;
        return c;
    }
    return textCell(text, format);
}

} // namespace

// Picks the cell type by column, since the text alone can mislead: a name or group "007" in
// columns 1 to 3 must stay text and not become 7. The formats are short names that each writer
// maps to its own styles. Column numbers are those of rowCell, so a change of column order there
// has to be made here and in the width tables too.
SheetCell planCell(SheetKind kind, int column, const QString &text) {
    const bool excel = kind == SheetKind::Excel;
    switch (column) {
    case 0:
        return numberOrText(text);
    case 1:
    case 2:
    case 3:
    case 9:
        // Column 9 is text for both kinds, but only the Calc plan gives it the text format.
        return textCell(text, excel && column == 9 ? QString() : QStringLiteral("@"));
    case 4:
    case 5:
        // A date that cannot be read is kept as plain text, so nothing the file held is lost.
        if (const QDateTime when = qd::readDateTime(text); when.isValid()) {
            SheetCell c;
            c.type = SheetCell::Type::DateTime;
            c.when = when;
            c.text = text;
            c.format = QStringLiteral("datetime");
            return c;
        }
        return textCell(text);
    case 6:
    case 10:
    case 11:
    case 12:
        // In Excel these columns show whole numbers only: 2.5 would appear as 3, though the cell
        // still holds 2.5.
        return numberOrText(text, excel ? QStringLiteral("0") : QString());
    default:
        return numberOrText(text);
    }
}

// The place in the list is taken as the column number, so the texts must come in table order with
// empty ones kept.
QList<SheetCell> planRow(SheetKind kind, const QStringList &cells) {
    QList<SheetCell> out;
    for (int c = 0; c < cells.size(); ++c)
        out << planCell(kind, c, cells[c]);
    return out;
}

// Widths in characters; -1 means the column keeps the program's default width, as does any column
// out of range.
double excelColumnWidth(int column) {
    static const std::array<double, 15> widths{5.71, 17.86, -1,    14.71, 10.29, 10,    10.29, 9.71,
                                               9,    12.86, 14.71, 15.29, 14.86, 14.86, 14.86};
    return column >= 0 && column < 15 ? widths[column] : -1;
}

// Widths in hundredths of a millimetre, so 1275 is 12.75 mm; -1 means no style is written for the
// column.
int calcColumnWidth(int column) {
    static const std::array<int, 15> widths{1275, 3662, 1774, 3023, 2912, 2912, 2164, 2108,
                                            1859, 2663, 3023, 3134, 3080, 2997, -1};
    return column >= 0 && column < 15 ? widths[column] : -1;
}

namespace {

// The parts of the user's short date, in order: 'd', 'M', 'y' (with their count of letters) and
// the texts between them. Names of days and months, and a short date without a year, give the
// numeric day.month.year form; years are always written with four digits.
struct DatePart {
    QChar field; // 'd', 'M', 'y', or a null QChar for text
    int length = 0;
    QString text;
};

// Splits the locale's format into runs of one letter and the text between them. "M/d/yy" gives
// month 1, "/", day 1, "/", year 4. Both writers build their date format from these parts, so the
// two files show dates alike.
QList<DatePart> shortDateParts() {
    const QString format = QLocale().dateFormat(QLocale::ShortFormat);
    QList<DatePart> parts;
    bool quoted = false;
    bool named = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        // Quotes only switch the state and are dropped; letters between them are literal text and
        // not fields.
        if (c == u'\'') {
            quoted = !quoted;
            ++i;
            continue;
        }
        if (!quoted && (c == u'd' || c == u'M' || c == u'y')) {
            qsizetype end = i + 1;
            while (end < format.size() && format.at(end) == c)
                ++end;
            const int length = int(end - i);
            // Three or more of d or M stand for a name, such as "MMM". That does not end the walk,
            // but the whole result is then replaced by the numeric form below.
            if (c != u'y' && length >= 3)
                named = true;
            parts.append({c, c == u'y' ? 4 : std::min(length, 2), {}});
            i = end;
            continue;
        }
        if (!quoted && c.isLetter()) {
            named = true; // a weekday or era: not a plain numeric date
            ++i;
            continue;
        }
        // Neighbouring characters join one text part, so ". " is a single separator and not two.
        if (!parts.isEmpty() && parts.back().field.isNull())
            parts.back().text += c;
        else
            parts.append({QChar(), 0, QString(c)});
        ++i;
    }
    const bool hasYear =
        std::any_of(parts.begin(), parts.end(), [](const DatePart &p) { return p.field == u'y'; });
    // The fallback is dd.MM.yyyy, built whole, so parts already collected are discarded.
    if (named || !hasYear)
        return {{u'd', 2, {}},
                {QChar(), 0, QStringLiteral(".")},
                {u'M', 2, {}},
                {QChar(), 0, QStringLiteral(".")},
                {u'y', 4, {}}};
    // Blanks or separators left at the ends by a dropped weekday have no place in the date.
    while (!parts.isEmpty() && parts.front().field.isNull())
        parts.removeFirst();
    // A format such as "yyyy. MM. dd." loses its final dot here. Neither loop can empty the list,
    // as a year is known to be in it.
    while (!parts.isEmpty() && parts.back().field.isNull())
        parts.removeLast();
    return parts;
}

} // namespace

// Repeats each letter by its length and writes the month as a small m, so "d/M/yyyy" becomes
// "d/m/yyyy hh:mm:ss". The mm after hh is read as minutes because it follows the hours.
QString excelDateFormat() {
    QString out;
    for (const DatePart &p : shortDateParts()) {
        if (p.field.isNull())
            out += p.text;
        else
            out += QString(p.length, p.field == u'M' ? QChar(u'm') : p.field);
    }
    return out + QStringLiteral(" hh:mm:ss");
}

// Numbers inside the files are written with a point and no grouping whatever the user's locale;
// the C library formats them after LC_NUMERIC, which the toolkit set from the user's locale.
// This holds the C rules on this thread while a writer runs.
class CNumbers {
public:
    // uselocale changes the calling thread alone and returns what was in force before. If
    // newlocale fails, m_c is null and the thread's locale is left as it was.
    CNumbers() : m_c(newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr))) {
        if (m_c)
            m_previous = uselocale(m_c);
    }
    ~CNumbers() {
        if (m_c) {
            // The old locale goes back first: a locale must not be freed while the thread still
            // uses it.
            uselocale(m_previous);
            freelocale(m_c);
        }
    }
    // A copy would restore and free the same locale a second time.
    CNumbers(const CNumbers &) = delete;
    CNumbers &operator=(const CNumbers &) = delete;

private:
    locale_t m_c;
    locale_t m_previous = LC_GLOBAL_LOCALE;
};

// ---- .xlsx ----

namespace {

// The pair is replaced before the single return; the other way round "\r\n" would turn into two
// line breaks.
QByteArray utf8Header(const QString &text) {
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(u'\r', u'\n');
    return t.toUtf8();
}

} // namespace

// Row 0 holds the headers, so data row i goes to sheet row i + 1. The library gathers the cells
// and writes the file when the workbook is closed, which is why most disk errors show only at the
// end. The error text is set only when the result is Failed and the caller passed a pointer.
SheetResult writeXlsx(const QString &path, const QStringList &headers,
                      const QList<QStringList> &rows, const RowProgress &progress, QString *error) {
    // Must outlive workbook_close, where the library turns the numbers into text.
    const CNumbers cNumbers;
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook *wb = workbook_new(file.constData());
    if (!wb) {
        if (error)
            *error = mdlLanguage::GetLangString(5018);
        return SheetResult::Failed;
    }
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    lxw_format *head = workbook_add_format(wb);
    format_set_bold(head);
    format_set_align(head, LXW_ALIGN_CENTER);
    format_set_align(head, LXW_ALIGN_VERTICAL_BOTTOM);
    format_set_text_wrap(head);
    lxw_format *asText = workbook_add_format(wb);
    format_set_num_format(asText, "@");
    lxw_format *whole = workbook_add_format(wb);
    format_set_num_format(whole, "0");
    lxw_format *dates = workbook_add_format(wb);
    const QByteArray dateFormat = excelDateFormat().toUtf8();
    format_set_num_format(dates, dateFormat.constData());
    // Maps the names planCell uses to formats made once for the workbook and shared by the cells.
    // Any other name gives null, which means the default format. The workbook owns the formats and
    // frees them when closed.
    const auto formatOf = [&](const QString &f) -> lxw_format * {
        if (f == u"@")
            return asText;
        if (f == u"0")
            return whole;
        if (f == u"datetime")
            return dates;
        return nullptr;
    };

    for (int c = 0; c < 15; ++c) {
        const double w = excelColumnWidth(c);
        if (w > 0)
            worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), w, nullptr);
        // A header list shorter than fifteen gives empty texts for the rest.
        worksheet_write_string(ws, 0, lxw_col_t(c), utf8Header(headers.value(c)).constData(), head);
    }
    SheetResult result = SheetResult::Written;
    const int total = int(rows.size());
    for (int i = 0; i < total; ++i) {
        const lxw_row_t r = lxw_row_t(i + 1);
        const QList<SheetCell> cells = planRow(SheetKind::Excel, rows[i]);
        for (int c = 0; c < cells.size(); ++c) {
            const SheetCell &cell = cells[c];
            lxw_format *f = formatOf(cell.format);
            switch (cell.type) {
            case SheetCell::Type::Blank:
                // Without a format there is nothing to store, as an absent cell looks the same.
                // With one, the cell is written so that it keeps its text format for later typing.
                if (f)
                    worksheet_write_blank(ws, r, lxw_col_t(c), f);
                break;
            case SheetCell::Type::Text:
                worksheet_write_string(ws, r, lxw_col_t(c), cell.text.toUtf8().constData(), f);
                break;
            case SheetCell::Type::Number:
                worksheet_write_number(ws, r, lxw_col_t(c), cell.number, f);
                break;
            case SheetCell::Type::DateTime: {
                // The wall-clock parts are passed on as they stand, with no time-zone shift;
                // milliseconds are left out.
                lxw_datetime dt{cell.when.date().year(),
                                uint8_t(cell.when.date().month()),
                                uint8_t(cell.when.date().day()),
                                uint8_t(cell.when.time().hour()),
                                uint8_t(cell.when.time().minute()),
                                double(cell.when.time().second())};
                worksheet_write_datetime(ws, r, lxw_col_t(c), &dt, f);
                break;
            }
            }
        }
        // Called after the row is written, with the count done so far: 200 rows give (1, 200) up
        // to (200, 200). Returning false stops the export; an empty function means no reports and
        // no cancelling.
        if (progress && !progress(i + 1, total)) {
            result = SheetResult::Cancelled;
            break;
        }
    }
    // Runs after a cancel as well, because it also frees the workbook. An error here counts for
    // more than the cancel and gives Failed.
    const lxw_error rc = workbook_close(wb);
    if (rc != LXW_NO_ERROR) {
        if (error)
            *error = QString::fromUtf8(lxw_strerror(rc));
        return SheetResult::Failed;
    }
    return result;
}

// ---- OpenDocument ----

namespace {

// The namespace names that OpenDocument sets. writeOds binds each one to a prefix, and the XML
// writer picks the prefix by comparing these strings, so an element written under a differing
// string would not get it.
const char *const kOffice = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
const char *const kStyle = "urn:oasis:names:tc:opendocument:xmlns:style:1.0";
const char *const kTable = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
const char *const kText = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
const char *const kFo = "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0";
const char *const kNumber = "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0";

// An empty text still gives one empty paragraph, as the split returns a single empty line;
// "a\r\nb" gives two paragraphs.
void writeParagraph(QXmlStreamWriter &x, const QString &text) {
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(u'\r', u'\n');
    // One paragraph per line: how a cell holds a line break.
    for (const QString &line : t.split(u'\n'))
        x.writeTextElement(kText, "p", line);
}

void writeDateStyle(QXmlStreamWriter &x) {
    // The user's short date (as in the .xlsx) and hours, minutes, seconds.
    x.writeStartElement(kNumber, "date-style");
    // The name ties this style to ceDate in writeStyles.
    x.writeAttribute(kStyle, "name", QStringLiteral("N50"));
    // The attribute goes to the element just begun, so it has to follow writeEmptyElement
    // directly.
    const auto part = [&](const char *name, bool longForm) {
        x.writeEmptyElement(kNumber, name);
        x.writeAttribute(kNumber, "style",
                         longForm ? QStringLiteral("long") : QStringLiteral("short"));
    };
    const auto text = [&](const QString &t) { x.writeTextElement(kNumber, "text", t); };
    for (const DatePart &p : shortDateParts()) {
        if (p.field == u'd')
            part("day", p.length >= 2);
        else if (p.field == u'M')
            part("month", p.length >= 2);
        else if (p.field == u'y')
            part("year", true);
        else
            text(p.text);
    }
    text(QStringLiteral(" "));
    part("hours", true);
    text(QStringLiteral(":"));
    part("minutes", true);
    text(QStringLiteral(":"));
    part("seconds", true);
    x.writeEndElement();
}

// Styles are found by name only: N100 and N50 are the number styles that ceText and ceDate point
// to, while the co and ce names are used by the columns and cells in writeOds. A name changed on
// one side alone leaves those cells or columns without their style.
void writeStyles(QXmlStreamWriter &x) {
    x.writeStartElement(kOffice, "automatic-styles");
    x.writeStartElement(kNumber, "text-style");
    x.writeAttribute(kStyle, "name", QStringLiteral("N100"));
    x.writeEmptyElement(kNumber, "text-content");
    x.writeEndElement();
    writeDateStyle(x);
    for (int c = 0; c < 15; ++c) {
        const int w = calcColumnWidth(c);
        // writeOds makes the same test before it names a column style, so it does not refer to one
        // skipped here.
        if (w < 0)
            continue;
        x.writeStartElement(kStyle, "style");
        x.writeAttribute(kStyle, "name", QStringLiteral("co%1").arg(c));
        x.writeAttribute(kStyle, "family", QStringLiteral("table-column"));
        x.writeEmptyElement(kStyle, "table-column-properties");
        // 3662 becomes "36.62mm"; this form of arg writes a point in every locale.
        x.writeAttribute(kStyle, "column-width", QStringLiteral("%1mm").arg(w / 100.0, 0, 'f', 2));
        x.writeEndElement();
    }
    x.writeStartElement(kStyle, "style");
    x.writeAttribute(kStyle, "name", QStringLiteral("ceHead"));
    x.writeAttribute(kStyle, "family", QStringLiteral("table-cell"));
    x.writeEmptyElement(kStyle, "table-cell-properties");
    x.writeAttribute(kFo, "wrap-option", QStringLiteral("wrap"));
    // Makes the cell follow the paragraph's alignment below instead of aligning by the type of its
    // value.
    x.writeAttribute(kStyle, "text-align-source", QStringLiteral("fix"));
    x.writeEmptyElement(kStyle, "paragraph-properties");
    x.writeAttribute(kFo, "text-align", QStringLiteral("center"));
    x.writeEmptyElement(kStyle, "text-properties");
    x.writeAttribute(kFo, "font-weight", QStringLiteral("bold"));
    x.writeEndElement();
    for (const auto &[name, data] : {std::pair{"ceText", "N100"}, std::pair{"ceDate", "N50"}}) {
        x.writeEmptyElement(kStyle, "style");
        x.writeAttribute(kStyle, "name", QString::fromLatin1(name));
        x.writeAttribute(kStyle, "family", QStringLiteral("table-cell"));
        x.writeAttribute(kStyle, "data-style-name", QString::fromLatin1(data));
    }
    x.writeEndElement();
}

// Attributes have to come before the first paragraph, because the writer closes the start tag once
// content follows. Numbers and dates are stored twice: the attribute is the value a program
// calculates with, the paragraph is the text as the results file had it.
void writeOdsCell(QXmlStreamWriter &x, const SheetCell &cell) {
    x.writeStartElement(kTable, "table-cell");
    if (cell.format == u"@")
        x.writeAttribute(kTable, "style-name", QStringLiteral("ceText"));
    else if (cell.format == u"datetime")
        x.writeAttribute(kTable, "style-name", QStringLiteral("ceDate"));
    switch (cell.type) {
    case SheetCell::Type::Blank:
        break;
    case SheetCell::Type::Text:
        x.writeAttribute(kOffice, "value-type", QStringLiteral("string"));
        writeParagraph(x, cell.text);
        break;
    case SheetCell::Type::Number:
        x.writeAttribute(kOffice, "value-type", QStringLiteral("float"));
        // 17 significant digits bring back exactly the same double when read; QString::number
        // writes a point whatever the locale.
        x.writeAttribute(kOffice, "value", QString::number(cell.number, 'g', 17));
        writeParagraph(x, cell.text);
        break;
    case SheetCell::Type::DateTime:
        x.writeAttribute(kOffice, "value-type", QStringLiteral("date"));
        // The ISO form is what the file format expects; how the date looks comes from the ceDate
        // style.
        x.writeAttribute(kOffice, "date-value",
                         cell.when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
        writeParagraph(x, cell.text);
        break;
    }
    x.writeEndElement();
}

// The type given for "/" must equal the mimetype entry, and the content.xml path must match the
// name writeOds gives that entry.
QByteArray manifest() {
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
        "manifest:version=\"1.2\">\n"
        " <manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" "
        "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>\n"
        " <manifest:file-entry manifest:full-path=\"content.xml\" "
        "manifest:media-type=\"text/xml\"/>\n"
        "</manifest:manifest>\n");
}

} // namespace

// Builds content.xml whole in memory and only then packs it, so nothing is written to the path
// before all rows are done or the export is cancelled. Qt formats the numbers here, so the C
// locale guard of the .xlsx writer is not needed. Failing to save gives Failed even after a
// cancel.
SheetResult writeOds(const QString &path, const QStringList &headers,
                     const QList<QStringList> &rows, const RowProgress &progress, QString *error) {
    QByteArray content;
    QBuffer buffer(&content);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter x(&buffer);
    x.writeStartDocument();
    // Declared before the root element is begun, so the declarations land on that element and hold
    // for the whole document.
    x.writeNamespace(QString::fromLatin1(kOffice), QStringLiteral("office"));
    x.writeNamespace(QString::fromLatin1(kStyle), QStringLiteral("style"));
    x.writeNamespace(QString::fromLatin1(kTable), QStringLiteral("table"));
    x.writeNamespace(QString::fromLatin1(kText), QStringLiteral("text"));
    x.writeNamespace(QString::fromLatin1(kFo), QStringLiteral("fo"));
    x.writeNamespace(QString::fromLatin1(kNumber), QStringLiteral("number"));
    x.writeStartElement(kOffice, "document-content");
    x.writeAttribute(kOffice, "version", QStringLiteral("1.2"));
    writeStyles(x);
    x.writeStartElement(kOffice, "body");
    x.writeStartElement(kOffice, "spreadsheet");
    x.writeStartElement(kTable, "table");
    x.writeAttribute(kTable, "name", QStringLiteral("Sheet1"));
    // A column without a width still needs its element, or the styles after it would move one
    // column to the left.
    for (int c = 0; c < 15; ++c) {
        x.writeEmptyElement(kTable, "table-column");
        if (calcColumnWidth(c) >= 0)
            x.writeAttribute(kTable, "style-name", QStringLiteral("co%1").arg(c));
    }
    x.writeStartElement(kTable, "table-row");
    for (int c = 0; c < 15; ++c) {
        x.writeStartElement(kTable, "table-cell");
        x.writeAttribute(kTable, "style-name", QStringLiteral("ceHead"));
        x.writeAttribute(kOffice, "value-type", QStringLiteral("string"));
        writeParagraph(x, headers.value(c));
        x.writeEndElement();
    }
    x.writeEndElement();
    SheetResult result = SheetResult::Written;
    const int total = int(rows.size());
    for (int i = 0; i < total; ++i) {
        x.writeStartElement(kTable, "table-row");
        for (const SheetCell &cell : planRow(SheetKind::Calc, rows[i]))
            writeOdsCell(x, cell);
        x.writeEndElement();
        if (progress && !progress(i + 1, total)) {
            // Leaving the loop between rows keeps the document well formed: the row is already
            // closed, and the rest is closed below as after a full run.
            result = SheetResult::Cancelled;
            break;
        }
    }
    x.writeEndDocument(); // closes every open element
    buffer.close();

    qd::zip::Writer zip;
    // Has to be the first entry and uncompressed, so that programs can tell the file type from the
    // first bytes of the archive.
    zip.addStored("mimetype", "application/vnd.oasis.opendocument.spreadsheet");
    zip.addDeflated("content.xml", content);
    zip.addDeflated("META-INF/manifest.xml", manifest());
    QString why;
    if (!zip.save(path, &why)) {
        if (error)
            *error = why;
        return SheetResult::Failed;
    }
    return result;
}

// ---- opening ----

namespace {

// A folder of ours alone: created 0700 when missing, refused when it is a link, another user's,
// or open to others.
bool privateFolder(const QByteArray &path) {
    // A folder that already exists is fine at this point; the checks below decide whether it is
    // used.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    // lstat looks at the name itself, so a link to a folder counts as a link and is refused. The
    // owner is checked before any change of mode.
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    // A folder of ours with wider rights is narrowed and then accepted: 0755 & 077 is 055, so
    // chmod runs, and only its failure refuses the folder.
    return (st.st_mode & 077) == 0 || ::chmod(path.constData(), 0700) == 0;
}

// Has to agree with the names temporarySheetPath makes, or old exports would stay for good. Other
// files in the folder do not match and are left alone.
bool isExportName(const QString &name) {
    return name.startsWith(QLatin1String("results-")) &&
           (name.endsWith(QLatin1String(".xlsx")) || name.endsWith(QLatin1String(".ods")));
}

// Exports of earlier days: the spreadsheet program has long read them.
void removeOldExports(const QString &folder, const QDateTime &before) {
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::NoSymLinks);
    for (const QFileInfo &fi : files) {
        // All three must hold: an export name, a last change before the limit, and the current
        // user as owner. A file changed exactly at the limit stays.
        if (isExportName(fi.fileName()) && fi.lastModified() < before && fi.ownerId() == ::getuid())
            QFile::remove(fi.filePath());
    }
}

} // namespace

// An empty result means there is no usable private folder; temporarySheetPath passes that on as an
// empty path.
QString sheetExportFolder() {
    // The private runtime folder of our programs (its own checks made), never a name in the shared
    // temporary folder that another user could have made first.
    const QString runtime = qd::winmsg::runtimeDir();
    if (runtime.isEmpty())
        return {};
    const QString folder = runtime + QStringLiteral("/exports");
    if (!privateFolder(QFile::encodeName(folder)))
        return {};
    return folder;
}

// Only makes up a name and tidies older files; the file itself is created by the writer.
QString temporarySheetPath(SheetKind kind) {
    const QString folder = sheetExportFolder();
    if (folder.isEmpty())
        return {};
    // The spreadsheet program reads the file after the viewer has moved on, so each export stays
    // a while; those of earlier days go, and so do the exports older versions left in the
    // shared temporary folder.
    const QDateTime dayAgo = QDateTime::currentDateTime().addDays(-1);
    // With the limit one day back, an export of an hour ago stays, since a program may still be
    // reading it.
    removeOldExports(folder, dayAgo);
    const QString legacy = QDir::tempPath() + QStringLiteral("/quadrell-report-") +
                           qEnvironmentVariable("USER", QStringLiteral("user"));
    struct stat st {};
    const QByteArray legacyPath = QFile::encodeName(legacy);
    // The same link and owner checks as in privateFolder, because anyone can make a name in the
    // shared temporary folder.
    if (::lstat(legacyPath.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
        st.st_uid == ::getuid()) {
        // The limit is now, so exports there go whatever their age. The rmdir after it succeeds
        // only on an empty folder, so one that still holds other files remains.
        removeOldExports(legacy, QDateTime::currentDateTime());
        ::rmdir(legacyPath.constData());
    }
    // Milliseconds are part of the name so that two exports within one second do not overwrite
    // each other.
    const QString stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    return folder + QStringLiteral("/results-") + stamp +
           (kind == SheetKind::Excel ? QStringLiteral(".xlsx") : QStringLiteral(".ods"));
}

namespace {

// The static is made at the first call, so it is ready whenever it is used, and the one opener
// serves the whole process. While it is empty, openAsNewDocument uses openForReal.
SheetOpener &openerSlot() {
    static SheetOpener opener;
    return opener;
}

// Takes the first program found and returns whether it could be started; a failed start does not
// move on to the next one. With the office programs, -n opens a new document based on the file, so
// saving does not write over the export. xdg-open has no such option and opens the file itself.
bool openForReal(const QString &path) {
    for (const char *office : {"soffice", "libreoffice"}) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(office));
        if (!program.isEmpty()) {
            return qd::shell::startDetached(program,
                                            {QStringLiteral("--calc"), QStringLiteral("-n"), path});
        }
    }
    const QString xdg = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!xdg.isEmpty())
        return qd::shell::startDetached(xdg, {path});
    return false;
}

} // namespace

bool openAsNewDocument(const QString &path) {
    if (openerSlot())
        return openerSlot()(path);
    return openForReal(path);
}

// Returns the opener that was set before, so a caller can put it back afterwards; passing an empty
// one brings back the real programs.
SheetOpener setSheetOpener(SheetOpener opener) {
    SheetOpener old = std::move(openerSlot());
    openerSlot() = std::move(opener);
    return old;
}

} // namespace qd::viewer
