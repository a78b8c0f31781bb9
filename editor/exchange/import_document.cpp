/*
 * Makes the frame of a test document around the questions of an import, and reads the import's
 * source file. beginVersion1Test comes first, the questions go into the node it returns, and
 * finishVersion1Test then adds the options and the category to the same document. Reading reports
 * failure by its return value together with a finished message for the user.
 */
#include "editor/exchange/import_document.h"

#include "common/mdlCommonFunction.h"
#include "common/mdlLanguage.h"
#include "platform/files/files.h"
#include "platform/rtf/rtf.h"

#include <QDir>
#include <QFileInfo>

using mdlCommonFunction::AddNode;
using mdlLanguage::GetLangStringFormat;

namespace qd::exchange {

namespace {
const QString kIndent = QStringLiteral("\r\n\t");
}

qd::xml::Node beginVersion1Test(qd::xml::Document &doc) {
    // Drops whatever the caller's document held, so the declaration becomes the first child and
    // `test` the only root.
    doc = qd::xml::Document();
    doc.appendChild(
        doc.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\"")));
    qd::xml::Node test = doc.appendChild(doc.createElement(QStringLiteral("test")));
    test.appendChild(doc.createTextNode(kIndent));
    qd::xml::Node questions = test.appendChild(doc.createElement(QStringLiteral("questions")));
    questions.appendChild(doc.createTextNode(kIndent));
    return questions;
}

void finishVersion1Test(qd::xml::Document &doc, const QString &pass, const QString &tip) {
    // Works on the root element, so beginVersion1Test must have run on this document before.
    qd::xml::Node test = doc.documentElement();
    qd::xml::Node options = AddNode(test, QStringLiteral("options"), QString());
    const auto add = [&](const char *name, const QString &value) {
        AddNode(options, QString::fromLatin1(name), value);
    };
    add("version", QStringLiteral("1"));
    add("description", QString());
    add("finish", QString());
    add("randomquest", QStringLiteral("0"));
    add("randomansw", QStringLiteral("0"));
    add("pass", pass);
    add("published", QStringLiteral("0"));
    add("tip_pass", QString());
    add("fixedcountquest", QStringLiteral("0"));
    add("tip", tip);
    add("waitonresult", QStringLiteral("0"));
    add("can_drop_test", QStringLiteral("0"));
    add("button_previos", QStringLiteral("0"));
    add("type_limit", QStringLiteral("0"));
    add("time_limit", QStringLiteral("0"));
    add("author", QString());
    add("template_result", mdlLanguage::GetLangStringLong(51));
    add("template_common", mdlLanguage::GetLangStringLong(55));
    add("template_answer", mdlLanguage::GetLangStringLong(56));
    add("dis_st_result", QStringLiteral("0"));
    qd::xml::Node mirror = AddNode(options, QStringLiteral("mirror"), QString());
    AddNode(mirror, QStringLiteral("path"), QString());
    AddNode(mirror, QStringLiteral("nt_user"), QString());
    AddNode(mirror, QStringLiteral("nt_passw"), QString());
    AddNode(test, QStringLiteral("category"), QString());
}

QString textToRtf(const QString &text, const QString &fontName, double pointSize) {
    return qd::rtf::plainTextToRtf(text, fontName, pointSize);
}

QString shownPath(const QString &path) {
    // A relative path is resolved against the current directory, so the message names one definite
    // file.
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// bytes is written only on success and error only on failure. A message left from an earlier call
// stays after a success, so go by the return value.
bool readImportFile(const QString &path, QByteArray &bytes, ImportError &error) {
    const qd::files::ReadResult read = qd::files::readFile(path, kMaxImportSize);
    switch (read.status) {
    case qd::files::ReadStatus::Ok:
        // An empty file can be read without error but has nothing to import, so it gets a message
        // of its own.
        if (read.bytes.isEmpty()) {
            error.message = GetLangStringFormat(5251, "|1", shownPath(path));
            return false;
        }
        bytes = read.bytes;
        return true;
    case qd::files::ReadStatus::TooLarge:
        // The limit is shown in whole megabytes: 32 * 1024 * 1024 divided by 1024 * 1024 gives 32.
        error.message = GetLangStringFormat(5252, "|1", shownPath(path), "|2",
                                            int(kMaxImportSize / (1024 * 1024)));
        return false;
    case qd::files::ReadStatus::Missing:
    case qd::files::ReadStatus::Unreadable:
        break;
    }
    error.message = GetLangStringFormat(5250, "|1", shownPath(path), "|2", read.error);
    return false;
}

} // namespace qd::exchange
