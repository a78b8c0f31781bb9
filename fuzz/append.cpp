// The append on disk, over any existing file: a file that is not a result file is left byte for
// byte; a result file takes the attempt and reads with one attempt more; nothing is left beside
// it (no lock, no journal, no temporary file). Input: the existing file's plain text.
#include "fuzz_support.h"

#include "client/result/result_store.h"
#include "common/CryptAPI.h"
#include "common/passwords.h"
#include "common/resultfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    qdfuzz::ensureApplication(false);
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("result.rst"));
    QByteArray file = qdfuzz::bytes(data, size).toByteArray();
    const QString password = qd::resultFilePassword();
    CryptAPI().EncryptByte(file, password);
    {
        QFile f(path);
        QD_FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(file);
    }
    qd::xml::Document before;
    const bool read = qd::loadResultBytes(before, file).ok();

    qd::report::LocalFileStore store;
    const qd::report::AttemptText attempt{
        QStringLiteral("<?xml version=\"1.0\"?>\r\n<results>\r\n\t<result><info><username>fuzz"
                       "</username></info></result>\r\n</results>\r\n"),
        QStringLiteral("<result><info><username>fuzz</username></info></result>")};
    const qd::report::AppendResult r =
        qd::report::appendAttempt(store, path, attempt, password, false, 100);
    const qd::ResultFileRead after = qd::readResultFile(path);
    if (r.ok()) {
        QD_FUZZ_CHECK(after.status.ok() || !read);
        if (read)
            QD_FUZZ_CHECK(after.document.documentElement().childNodes().size() ==
                          before.documentElement().childNodes().size() + 1);
    } else {
        QD_FUZZ_CHECK(r.outcome == qd::report::AppendOutcome::NotAResultFile);
        QD_FUZZ_CHECK(!read);
        QFile f(path);
        QD_FUZZ_CHECK(f.open(QIODevice::ReadOnly) && f.readAll() == file);
    }
    QD_FUZZ_CHECK(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size() == 1);
    return 0;
}
