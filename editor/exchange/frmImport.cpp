/*
 * Turns a test file of the older format into a new test in the main window. The chosen file is
 * read to bytes, converted into a local document and passed on through the importTarget hook, so a
 * failed step leaves the open test untouched. The dialog closes only once the hook has accepted
 * the document; a cancelled file dialog, a missing file or a failed conversion leaves it open.
 */
#include "editor/exchange/frmImport.h"

#include "common/mdlBrowse.h"
#include "common/mdlCommonFunction_path.h"
#include "common/mdlLanguage.h"
#include "common/msg_box.h"
#include "editor/exchange/import_target.h"
#include "editor/exchange/old_format.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using mdlLanguage::GetLangString;

namespace editor {

frmImport::frmImport(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmImport"));
    setWindowTitle(GetLangString(380));
    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setPlainText(GetLangString(381));
    cmdBrowse = new QPushButton(GetLangString(147), this);
    cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));
    connect(cmdBrowse, &QPushButton::clicked, this, &frmImport::cmdBrowse_Click);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Text1);
    layout->addWidget(cmdBrowse, 0, Qt::AlignRight);
    resize(420, 220);
    mdlLanguage::SetFormFont(this);
    if (parent)
        setWindowIcon(parent->window()->windowIcon());
}

void frmImport::cmdBrowse_Click() {
    qd::msgBox(382, qd::MsgIcon::Information, qd::MsgButtons::Ok, 0, this);
    OpenOldFile();
}

void frmImport::OpenOldFile() {
    // The filter is a list of caption and pattern pairs separated by bars: first *.dat, then all
    // files.
    const QString filter = GetLangString(192) + QStringLiteral(" (*.dat)|*.dat|") +
                           GetLangString(193) + QStringLiteral(" (*.*)|*.*");
    const QString path = mdlBrowse::TrimNulls(
        mdlBrowse::ShowOpen(this, filter, QString(), mdlCommonFunction::AppPath()));
    if (path.isEmpty())
        return;
    if (!mdlBrowse::FileExists(path)) {
        qd::msgBoxText(GetLangString(383) + QStringLiteral("\r\n") + path, qd::MsgIcon::None,
                       qd::MsgButtons::Ok, QString(), this, 383);
        return;
    }
    QByteArray bytes;
    qd::exchange::ImportError error;
    qd::xml::Document doc;
    // The conversion runs only when the reading succeeded. Both report through the same error
    // object, so one message box covers either failure.
    if (!qd::exchange::readImportFile(path, bytes, error) ||
        !qd::exchange::importOldTest(bytes, path, doc, error)) {
        qd::msgBoxText(error.message, qd::MsgIcon::Critical, qd::MsgButtons::Ok, QString(), this);
        return;
    }
    const auto &target = qd::exchange::importTarget();
    // The hook is tested before it is called; an unset one ends the import like a refusal, without
    // message 385.
    if (!target.openAsNewTest || !target.openAsNewTest(this, doc))
        return; // the author kept the open test; the window stays for another try
    qd::msgBox(385, qd::MsgIcon::Information, qd::MsgButtons::Ok, 0, this);
    accept();
}

} // namespace editor
