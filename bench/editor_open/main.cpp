// Opening a large test in the editor: 2000 questions whose RTF bodies (with pictures as hex)
// total about 50 MB. Prints the time until the question list is shown and the first question is
// loaded, beside the time of reading the same file without a window.
#include "common/CryptAPI.h"
#include "common/passwords.h"
#include "common/testdoc.h"
#include "common/testfile.h"
#include "editor/main/frmmain.h"
#include "editor/main/mdlCommonFunction.h"
#include "platform/settings/settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>

namespace {

// The document is built once in memory, encrypted to a file and dropped, so that both timings
// start from the file alone. The plain read comes first and gives the base; the window then opens
// the same path, and the ratio of the two is printed. The random generator is shared by all the
// bodies, so the pictures differ from question to question, while its fixed seed gives the same
// data on every run.
QString rtfBody(int index, int size, QRandomGenerator &rng) {
    QString body =
        QStringLiteral("{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset204 "
                       "Arial;}}\r\n\\pard\\f0\\fs20 Question %1 \\b bold\\b0\\par\r\n"
                       "{\\pict\\pngblip\\picw64\\pich64\r\n")
            .arg(index);
    static const char hex[] = "0123456789abcdef";
    QString pict;
    pict.reserve(size);
    // The size is approximate: each row adds 64 digits and a line break, 66 characters. For 25000
    // the loop stops at the first length of 24800 or more, which is 376 rows or 24816 characters;
    // the 200 left over are room for the RTF around them.
    while (pict.size() < size - 200) {
        for (int i = 0; i < 64; ++i)
            pict += QLatin1Char(hex[rng.bounded(16)]);
        pict += QStringLiteral("\r\n");
    }
    return body + pict + QStringLiteral("}\\par\r\n}\r\n");
}

} // namespace

int main(int argc, char **argv) {
    // Qt reads the platform name when the application object is built, so this must come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    // Set before the first setting is saved, so that a configuration path taken from it lies in
    // the temporary folder.
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    qd::settings::saveSetting(QStringLiteral("Admin"), QStringLiteral("autoupdate"),
                              QStringLiteral("0"));
    const QString path = home.filePath(QStringLiteral("large.tst"));
    {
        qd::xml::Document doc;
        editor::mdlCommonFunction::BuildNewTest(doc);
        const qd::xml::Node questions = doc.documentElement().child(u"questions");
        // Counts up to the total instead of adding 2000, since a new test may already hold
        // questions.
        while (editor::mdlCommonFunction::GetQuestionCount(doc) < 2000)
            editor::mdlCommonFunction::AddQuestion(questions, qd::QuestionType::MultipleChoice);
        QRandomGenerator rng(7);
        for (int i = 1; i <= 2000; ++i)
            qd::questNode(doc, i).child(u"question").setText(rtfBody(i, 25000, rng));
        if (!CryptAPI().EncryptFileBytes(doc.xmlAnsi(), path, qd::testFilePassword())) {
            std::fprintf(stderr, "could not write the test\n");
            return 1;
        }
    }
    const qint64 bytes = QFileInfo(path).size();
    std::printf("test file: %.1f MB, 2000 questions\n", double(bytes) / (1024.0 * 1024.0));

    QElapsedTimer t;
    t.start();
    const qd::TestFileRead plain = qd::readTestFile(path);
    const qint64 readMs = t.elapsed();
    if (!plain.status.ok())
        return 1;

    editor::frmmain window;
    window.show();
    // Showing the window and handling its first events happens before the clock restarts, so only
    // the opening of the test is timed.
    QCoreApplication::processEvents();
    t.restart();
    if (!window.ClickOpenButton(path))
        return 1;
    // Work the open left in the event queue, such as painting, counts as part of the time.
    QCoreApplication::processEvents();
    const qint64 openMs = t.elapsed();
    std::printf("read without a window:            %6lld ms\n", static_cast<long long>(readMs));
    // A read of 400 ms and an open of 560 ms print 1.40x; a read that rounds to 0 ms prints 0.00x
    // instead of dividing by zero.
    std::printf("open in the editor (list, first): %6lld ms  (%.2fx; aim: within 1.5x)\n",
                static_cast<long long>(openMs), readMs > 0 ? double(openMs) / double(readMs) : 0.0);
    std::printf("questions listed: %d\n", window.lvwQ->topLevelItemCount());
    window.TestIsOpen = false;
    return 0;
}
