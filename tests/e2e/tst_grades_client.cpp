// The learner's part of the grading road: the test that e2e_grades_editor saved is taken twice,
// once with the 3-point question right and once with it wrong; the result page shows the grade
// the scale gives, with its description, and result.rst stores it as the attempt's verdikt.
#include "client/result/frmReport.h"
#include "client/taking/frmTest.h"
#include "client/taking/mdlCommonFunction.h"
#include "client/taking/random_source.h"
#include "common/CryptAPI.h"
#include "common/passwords.h"
#include "platform/codepage/codepage.h"
#include "platform/richtext/richtext.h"
#include "support/scripted_prompter.h"

#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace client::mdlCommonFunction;

namespace {
// QD_E2E_FOLDER is a compile-time string literal, which QStringLiteral needs. The test file is
// read from this folder and result.rst is read back from it.
const QString kFolder = QStringLiteral(QD_E2E_FOLDER);

// Gives one "username=verdikt" entry for each result element, in file order. A file that can't be
// decrypted or parsed yields the single entry "<unreadable>", so a comparison fails with a visible
// cause instead of looking like an empty list.
QStringList verdicts(const QString &path) {
    const std::optional<QByteArray> bytes =
        CryptAPI().DecryptFileBytes(path, qd::resultFilePassword());
    qd::xml::Document doc;
    if (!bytes || !doc.loadAnsi(*bytes))
        return {QStringLiteral("<unreadable>")};
    QStringList out;
    for (const qd::xml::Node &r : doc.documentElement().children(u"result"))
        out << r.child(u"info").child(u"username").text() + u'=' +
                   r.child(u"info").child(u"verdikt").text();
    return out;
}
} // namespace

class TestGradesClient : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // An empty handler keeps the exit click at the end of a row from ending the test process
        // before the next row.
        client::frmReport::endClient = [] {};
        qd::codepage::setCurrent(1251);
        client::installResultPage();
        qputenv("QUADRELL_HOME", QFile::encodeName(kFolder));
        // The rows compare the whole list of stored attempts, so one left from an earlier run
        // would make the first row fail.
        QFile::remove(QDir(kFolder).filePath(QStringLiteral("result.rst")));
    }

    // The rows build on each other: "stored" is everything in result.rst so far, so "0 points"
    // expects the attempt of "3 points" before its own and fails when run alone.
    void twoRunsGetTheirGrades_data() {
        QTest::addColumn<QString>("learner");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("grade");
        QTest::addColumn<QStringList>("stored");
        // 3 points: not 4 or more, but 3 or more.
        QTest::newRow("3 points") << QStringLiteral("Петров") << QStringLiteral("Paris")
                                  << QStringLiteral("хорошо")
                                  << QStringList{QStringLiteral("Петров=хорошо")};
        // 0 points: only the last grade (1 or less) holds.
        QTest::newRow("0 points") << QStringLiteral("Сидоров") << QStringLiteral("London")
                                  << QStringLiteral("неудовлетворительно")
                                  << QStringList{QStringLiteral("Петров=хорошо"),
                                                 QStringLiteral("Сидоров=неудовлетворительно")};
    }
    void twoRunsGetTheirGrades() {
        QFETCH(QString, learner);
        QFETCH(QString, typed);
        QFETCH(QString, grade);
        QFETCH(QStringList, stored);
        const QString testFile = QDir(kFolder).filePath(QStringLiteral("Оценки.tst"));
        QVERIFY2(QFile::exists(testFile), "e2e_grades_editor saves the test first");
        // Static, because setRng gets a pointer and a failed check returns before it is reset. It
        // is seeded once, so the second row continues the number sequence of the first.
        static qd::LcgRandomSource fixed(3);
        qd::setRng(&fixed);
        QVERIFY(OpenTest(testFile));
        resetRunState({.testName = QStringLiteral("Оценки"),
                       .userName = learner,
                       .userGroup = QStringLiteral("7А"),
                       .countQuest = 2});

        qd::ScriptedPrompter prompter;
        QPointer<client::frmTest> window = new client::frmTest();
        window->show();
        g_Mode = ModeTest;
        window->Text1->setFocus();
        // Only the text question gets an answer. The single choice, worth 1, stays open, so the
        // total is 3 with "Paris" and 0 with "London".
        QTest::keyClicks(window->Text1, typed);
        // Queued beforehand, since FinishTest asks for confirmation while it runs.
        prompter.answers << qd::MsgResult::Yes;
        window->FinishTest(true);

        client::frmReport *page = client::ResultPage();
        QVERIFY(page);
        const QString sheet = page->RichTextBox1->document()->toPlainText();
        QVERIFY2(sheet.contains(grade), qPrintable(sheet));
        QVERIFY2(sheet.contains(QStringLiteral("Описание: ") + grade), qPrintable(sheet));
        // The spy sees only signals emitted from here on, so the save has to finish later, in the
        // event loop that wait() runs. Reading result.rst before that could miss the new attempt.
        QSignalSpy saved(page, &client::frmReport::saveFinished);
        QVERIFY(saved.wait(20000));
        QCOMPARE(verdicts(QDir(kFolder).filePath(QStringLiteral("result.rst"))), stored);

        // The client ends from the page; the next learner's run is a client of its own.
        page->cmdExit->click();
        delete page;
        // The QPointer is null if the window is already gone, and deleting null does nothing.
        delete window.data();
        qd::setRng(nullptr);
        g_Mode = ModeNone;
    }
};

QTEST_MAIN(TestGradesClient)
#include "tst_grades_client.moc"
