#include "viewer/sheet_export.h"

#include "common/date_text.h"
#include "common/file_format.h"
#include "common/mdlLanguage.h"
#include "platform/shell/shell.h"
#include "viewer/zip_writer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStandardPaths>
#include <QXmlStreamWriter>

#include <xlsxwriter.h>

#include <array>
#include <cmath>
#include <optional>

namespace qd::viewer {

namespace {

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
        c.text = text;
        c.format = format;
        return c;
    }
    return textCell(text, format);
}

} // namespace

SheetCell planCell(SheetKind kind, int column, const QString &text) {
    const bool excel = kind == SheetKind::Excel;
    switch (column) {
    case 0:
        return numberOrText(text);
    case 1:
    case 2:
    case 3:
    case 9:
        return textCell(text, excel && column == 9 ? QString() : QStringLiteral("@"));
    case 4:
    case 5:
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
        return numberOrText(text, excel ? QStringLiteral("0") : QString());
    default:
        return numberOrText(text);
    }
}

QList<SheetCell> planRow(SheetKind kind, const QStringList &cells) {
    QList<SheetCell> out;
    for (int c = 0; c < cells.size(); ++c)
        out << planCell(kind, c, cells[c]);
    return out;
}

double excelColumnWidth(int column) {
    static const std::array<double, 15> widths{5.71, 17.86, -1,    14.71, 10.29, 10,    10.29, 9.71,
                                               9,    12.86, 14.71, 15.29, 14.86, 14.86, 14.86};
    return column >= 0 && column < 15 ? widths[column] : -1;
}

int calcColumnWidth(int column) {
    static const std::array<int, 15> widths{1275, 3662, 1774, 3023, 2912, 2912, 2164, 2108,
                                            1859, 2663, 3023, 3134, 3080, 2997, -1};
    return column >= 0 && column < 15 ? widths[column] : -1;
}

QString excelDateFormat() {
    QString d = QLocale().dateFormat(QLocale::ShortFormat);
    QString out;
    for (QChar ch : d) {
        if (ch == u'M')
            out += u'm';
        else if (ch == u'd' || ch == u'y')
            out += ch;
        else if (ch.isLetter())
            continue; // weekday names and the like have no place in a short date
        else
            out += ch;
    }
    if (!out.contains(u'y'))
        out = QStringLiteral("dd.mm.yyyy");
    return out + QStringLiteral(" hh:mm:ss");
}

// ---- .xlsx ----

namespace {

QByteArray utf8Header(const QString &text) {
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(u'\r', u'\n');
    return t.toUtf8();
}

} // namespace

SheetResult writeXlsx(const QString &path, const QStringList &headers,
                      const QList<QStringList> &rows, const RowProgress &progress, QString *error) {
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
        if (progress && !progress(i + 1, total)) {
            result = SheetResult::Cancelled;
            break;
        }
    }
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

const char *const kOffice = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
const char *const kStyle = "urn:oasis:names:tc:opendocument:xmlns:style:1.0";
const char *const kTable = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
const char *const kText = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
const char *const kFo = "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0";
const char *const kNumber = "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0";

void writeParagraph(QXmlStreamWriter &x, const QString &text) {
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(u'\r', u'\n');
    // One paragraph per line: how a cell holds a line break.
    for (const QString &line : t.split(u'\n'))
        x.writeTextElement(kText, "p", line);
}

void writeDateStyle(QXmlStreamWriter &x) {
    // The standard date-and-time form: the locale's short date and hours, minutes, seconds.
    x.writeStartElement(kNumber, "date-style");
    x.writeAttribute(kStyle, "name", QStringLiteral("N50"));
    const auto part = [&](const char *name) {
        x.writeEmptyElement(kNumber, name);
        x.writeAttribute(kNumber, "style", QStringLiteral("long"));
    };
    const auto text = [&](const QString &t) { x.writeTextElement(kNumber, "text", t); };
    part("day");
    text(QStringLiteral("."));
    part("month");
    text(QStringLiteral("."));
    part("year");
    text(QStringLiteral(" "));
    part("hours");
    text(QStringLiteral(":"));
    part("minutes");
    text(QStringLiteral(":"));
    part("seconds");
    x.writeEndElement();
}

void writeStyles(QXmlStreamWriter &x) {
    x.writeStartElement(kOffice, "automatic-styles");
    x.writeStartElement(kNumber, "text-style");
    x.writeAttribute(kStyle, "name", QStringLiteral("N100"));
    x.writeEmptyElement(kNumber, "text-content");
    x.writeEndElement();
    writeDateStyle(x);
    for (int c = 0; c < 15; ++c) {
        const int w = calcColumnWidth(c);
        if (w < 0)
            continue;
        x.writeStartElement(kStyle, "style");
        x.writeAttribute(kStyle, "name", QStringLiteral("co%1").arg(c));
        x.writeAttribute(kStyle, "family", QStringLiteral("table-column"));
        x.writeEmptyElement(kStyle, "table-column-properties");
        x.writeAttribute(kStyle, "column-width", QStringLiteral("%1mm").arg(w / 100.0, 0, 'f', 2));
        x.writeEndElement();
    }
    x.writeStartElement(kStyle, "style");
    x.writeAttribute(kStyle, "name", QStringLiteral("ceHead"));
    x.writeAttribute(kStyle, "family", QStringLiteral("table-cell"));
    x.writeEmptyElement(kStyle, "table-cell-properties");
    x.writeAttribute(kFo, "wrap-option", QStringLiteral("wrap"));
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
        x.writeAttribute(kOffice, "value", QString::number(cell.number, 'g', 17));
        writeParagraph(x, cell.text);
        break;
    case SheetCell::Type::DateTime:
        x.writeAttribute(kOffice, "value-type", QStringLiteral("date"));
        x.writeAttribute(kOffice, "date-value",
                         cell.when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
        writeParagraph(x, cell.text);
        break;
    }
    x.writeEndElement();
}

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

SheetResult writeOds(const QString &path, const QStringList &headers,
                     const QList<QStringList> &rows, const RowProgress &progress, QString *error) {
    QByteArray content;
    QBuffer buffer(&content);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter x(&buffer);
    x.writeStartDocument();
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
            result = SheetResult::Cancelled;
            break;
        }
    }
    x.writeEndDocument(); // closes every open element
    buffer.close();

    qd::zip::Writer zip;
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

QString temporarySheetPath(SheetKind kind) {
    // Left behind on purpose: the spreadsheet program reads it after the viewer has moved on.
    const QString base = QDir::tempPath() + QStringLiteral("/quadrell-report-") +
                         qEnvironmentVariable("USER", QStringLiteral("user"));
    QDir().mkpath(base);
    QFile::setPermissions(base, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    return base + QStringLiteral("/results-") + stamp +
           (kind == SheetKind::Excel ? QStringLiteral(".xlsx") : QStringLiteral(".ods"));
}

namespace {

SheetOpener &openerSlot() {
    static SheetOpener opener;
    return opener;
}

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

SheetOpener setSheetOpener(SheetOpener opener) {
    SheetOpener old = std::move(openerSlot());
    openerSlot() = std::move(opener);
    return old;
}

} // namespace qd::viewer
