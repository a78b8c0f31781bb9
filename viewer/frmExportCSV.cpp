/*
 * Asks for a separator, a text qualifier and a file name, then exports the checked rows of the
 * results table as CSV. cmdExport_Click does the work in one pass: it settles the path, reads the
 * options through GetSymbolChar and GetDelimeter, collects titles and rows, picks an encoding for
 * the finished text and writes it. The dialog closes as accepted only after a successful write;
 * the other ways out of that method leave it open.
 */
#include "viewer/frmExportCSV.h"

#include "common/mdlBrowse.h"
#include "common/mdlCommonFunction_path.h"
#include "common/mdlLanguage.h"
#include "common/msg_box.h"
#include "common/ui_text.h"
#include "viewer/csv_export.h"
#include "viewer/results_model.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using mdlLanguage::GetLangString;

namespace viewer {

// The table is only read through the pointer and is not owned, so it must outlive the dialog. It
// may be null; the export then holds just the header line.
frmExportCSV::frmExportCSV(const qd::viewer::ResultsModel *table, QWidget *parent)
    : QDialog(parent), m_table(table) {
    setObjectName(QStringLiteral("frmExportCSV"));
    Frame1 = new QGroupBox(this);
    auto *options = new QVBoxLayout(Frame1);
    // A button's index is its meaning: 0 semicolon, 1 comma, 2 tab, 3 blank. GetSymbolChar reads
    // them in this order, and the captions in UpdateLang have to follow it.
    for (int i = 0; i < 4; ++i) {
        Option1[i] = new QRadioButton(Frame1);
        options->addWidget(Option1[i]);
    }
    Option1[0]->setChecked(true);
    Label1 = new QLabel(this);
    Combo1 = new QComboBox(this);
    cmdExport = new QPushButton(this);
    cmdExport->setDefault(true);
    cmdCancell = new QPushButton(this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addWidget(Label1);
    layout->addWidget(Combo1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdExport);
    buttons->addWidget(cmdCancell);
    layout->addLayout(buttons);

    // GetDelimeter decides by position, not by the text shown, so the order of these three items
    // must match its switch. The third stands for no qualifier.
    Combo1->addItem(QStringLiteral("\""));
    Combo1->addItem(QStringLiteral("'"));
    Combo1->addItem(GetLangString(1233));
    Combo1->setCurrentIndex(0);
    UpdateLang();
    mdlLanguage::SetFormFont(this);

    connect(cmdExport, &QPushButton::clicked, this, &frmExportCSV::cmdExport_Click);
    connect(cmdCancell, &QPushButton::clicked, this, &frmExportCSV::cmdCancell_Click);
}

void frmExportCSV::UpdateLang() {
    setWindowTitle(qd::captionText(GetLangString(1210)));
    // Wide enough for the window manager to show the whole title beside its buttons.
    QFont titleFont = font();
    titleFont.setBold(true);
    // Reads the title back from the window, so it must be set before this line. A title 200 pixels
    // wide gives a minimum width of 360.
    setMinimumWidth(QFontMetrics(titleFont).horizontalAdvance(windowTitle()) + 160);
    cmdCancell->setText(GetLangString(261));
    cmdExport->setText(GetLangString(132));
    Frame1->setTitle(GetLangString(1211));
    Option1[3]->setText(GetLangString(1212));
    Option1[2]->setText(GetLangString(1213));
    Option1[1]->setText(GetLangString(1214));
    Option1[0]->setText(GetLangString(1215));
    // The box below chooses the text qualifier (the text delimiter), not a line delimiter.
    Label1->setText(GetLangString(1232));
}

QString frmExportCSV::GetSymbolChar() const {
    static const char *const symbols[] = {";", ",", "\t", " "};
    for (int i = 0; i < 4; ++i) {
        if (Option1[i]->isChecked())
            return QString::fromLatin1(symbols[i]);
    }
    // The first button is checked at the start and radio buttons in one box exclude each other, so
    // this is just a fallback. Either way the result is exactly one character, which the export
    // relies on when it takes at(0).
    return QStringLiteral(";");
}

QString frmExportCSV::GetDelimeter() const {
    switch (Combo1->currentIndex()) {
    case 0:
        return QStringLiteral("\"");
    case 1:
        return QStringLiteral("'");
    default:
        return {};
    }
}

void frmExportCSV::cmdExport_Click() {
    const QString filter = GetLangString(1217) + QStringLiteral(" (*.csv)|*.csv|");
    QString path = mdlBrowse::TrimNulls(
        mdlBrowse::ShowSave(this, filter, GetLangString(1217), mdlCommonFunction::AppPath()));
    // An empty path means that no file was chosen; the dialog stays open without a message.
    if (path.isEmpty())
        return;
    if (path.size() < 4) {
        qd::msgBox(1218, qd::MsgIcon::None, qd::MsgButtons::Ok, 0, this);
        return;
    }
    // Letter case is ignored, so marks.CSV is kept as it is, while marks.txt becomes
    // marks.txt.csv.
    if (path.right(4).toUpper() != u".CSV")
        path += QStringLiteral(".csv");

    qd::viewer::CsvOptions options;
    options.separator = GetSymbolChar().at(0);
    options.qualifier = GetDelimeter();
    QStringList headers;
    // These fifteen titles are matched to the cells by position alone, so their order must be that
    // of the fields in cells().
    for (int id :
         {1220, 1221, 1222, 1223, 1224, 1225, 1226, 1227, 1228, 1229, 1230, 1231, 1234, 1268, 1269})
        headers << GetLangString(id);
    QList<QStringList> rows;
    int number = 0;
    const int count = m_table ? m_table->rowCount() : 0;
    for (int row = 0; row < count; ++row) {
        if (!m_table->isChecked(row))
            continue;
        QStringList fields = m_table->cells(row);
        // Numbers the exported rows afresh in place of the first cell: if only the first and third
        // rows are checked, they come out as 1 and 2.
        fields[0] = QString::number(++number);
        rows << fields;
    }
    const QString text = qd::viewer::csvText(headers, rows, options);
    auto encoding = qd::viewer::CsvEncoding::CodePage;
    // The whole text is tested, titles included, because a file has a single encoding. One
    // character outside the code page in one row is enough to switch the entire file.
    if (!qd::viewer::fitsCodePage(text)) {
        // Question marks in place of letters would lose the pupils' names: the file is written
        // in UTF-8 instead, and the teacher is told before it is.
        encoding = qd::viewer::CsvEncoding::Utf8;
        qd::msgBox(5203, qd::MsgIcon::Information, qd::MsgButtons::Ok, 0, this);
    }
    QString error;
    if (!qd::viewer::writeCsvFile(path, text, &error, encoding)) {
        // Nothing was written over the old file; the dialog stays for another name.
        qd::msgBoxText(mdlLanguage::GetLangStringFormat(5017, "|1", path, "|2", error),
                       qd::MsgIcon::Critical, qd::MsgButtons::Ok, GetLangString(195), this);
        return;
    }
    qd::msgBoxText(mdlLanguage::GetLangStringFormat(5204, "|1", path), qd::MsgIcon::Information,
                   qd::MsgButtons::Ok, QString(), this, 5204);
    // Reached only after a successful write and once the message naming the file has been closed.
    accept();
}

void frmExportCSV::cmdCancell_Click() {
    reject();
}

} // namespace viewer
