// The grading road through the three programs' windows. The author's end: in the editor's main
// window a test of two questions gets a scale of four grades through the grade editor and its
// grade dialog, and is saved. The learner's: that test taken twice in the client, once with the
// 3-point question right and once with it wrong; the result page shows the grade the scale
// gives, with its description, and result.rst stores it as the attempt's verdikt. The teacher's:
// that result.rst, added in the results viewer, lists both attempts with their grades.
#include "support/editor_window.h"

#include "client/result/frmReport.h"
#include "client/taking/frmTest.h"
#include "client/taking/mdlCommonFunction.h"
#include "client/taking/random_source.h"
#include "common/CryptAPI.h"
#include "common/TextScr.h"
#include "common/mdlLanguage.h"
#include "common/passwords.h"
#include "editor/model/test_model.h"
#include "editor/settings/editor_windows.h"
#include "editor/settings/frmCat.h"
#include "editor/settings/frmListCat.h"
#include "editor/settings/grading_windows.h"
#include "platform/codepage/codepage.h"
#include "platform/richtext/richtext.h"
#include "platform/settings/settings.h"
#include "support/scripted_prompter.h"
#include "support/test_xml.h"
#include "viewer/frmReport.h"
#include "viewer/results_model.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace ccf = client::mdlCommonFunction;

namespace {

// The program folder of the road: the test file, and result.rst beside it.
QString folder() {
    static QTemporaryDir dir;
    return dir.path();
}

constexpr int NameColumn = 1;
constexpr int GradeColumn = 9;

struct Grade {
    QString level;
    int condition;
    QString name;
};
// Tried from the top: 4 points or more, 3 or more, 2 or more, 1 or less.
const QList<Grade> kGrades = {
    {"4", 3, QStringLiteral("отлично")},
    {"3", 3, QStringLiteral("хорошо")},
    {"2", 3, QStringLiteral("удовлетворительно")},
    {"1", 4, QStringLiteral("неудовлетворительно")},
};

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

class TestGrades : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(!folder().isEmpty());
        client::frmReport::endClient = [] {};
        qd::codepage::setCurrent(1251);
        client::installResultPage();
        qputenv("QUADRELL_HOME", QFile::encodeName(folder()));
        qd::settings::saveSetting("Language", "Language", "Russian");
        qd::settings::saveSetting("Report", "DontShowSplashScreen", "1");
    }

    void authorBuildsAScaleAndSaves() {
        const QString path = QDir(folder()).filePath(QStringLiteral("Оценки.tst"));
        QFile::remove(path);
        editor::installGradingWindows();
        editortest::Editor e;
        e.newTest();
        qd::editor::TestModel &test = e->model();

        // Two questions: text input worth 3 points ("Paris"), single choice worth 1.
        test.addQuestion(2);
        test.addQuestion(1);
        test.removeQuestions({1, 2});
        QCOMPARE(test.questionCount(), 2);
        test.question(1)
            .child(u"question")
            .setText(fixture::plainRtf(QStringLiteral("Capital of France?")));
        test.answer(1, 1).child(u"text").setText(QStringLiteral("Paris"));
        test.question(1).child(u"point").setText(QStringLiteral("3"));
        test.question(2).child(u"question").setText(fixture::plainRtf(QStringLiteral("Pick one")));
        test.answer(2, 1).child(u"text").setText(fixture::plainRtf(QStringLiteral("one")));
        test.answer(2, 1).child(u"is_right").setText(QStringLiteral("1"));
        test.answer(2, 2).child(u"text").setText(fixture::plainRtf(QStringLiteral("two")));
        // The result sheet with the grade and its description.
        qd::xml::Node options = test.document().documentElement().child(u"options");
        options.child(u"template_result").setText(mdlLanguage::GetLangString(50));
        options.child(u"pass").setText(QStringLiteral("author"));
        test.markChanged(qd::editor::Change::Question, 1);

        // The grade editor from the toolbar: four grades added through the grade dialog.
        int added = 0;
        editor::setGradeDialogHook([&](editor::frmCat &d) {
            const Grade &g = kGrades[added];
            d.txtPoint->setFocus();
            d.txtPoint->selectAll();
            QTest::keyClicks(d.txtPoint, g.level);
            d.cmbCompare->setCurrentIndex(g.condition);
            for (QChar ch : g.name) // typed letter by letter (keyClicks takes ASCII only)
                QTest::sendKeyEvent(QTest::Click, d.txtNameCat, Qt::Key_unknown, QString(ch),
                                    Qt::NoModifier);
            d.txtDesc->setText(QStringLiteral("Описание: ") + g.name);
            d.Command1->click();
            if (d.added())
                ++added;
        });
        auto &windows = qd::editor::editorWindows();
        const auto realScale = windows.gradingScale;
        windows.gradingScale = [&](QWidget *owner, qd::editor::TestModel &model) {
            editor::frmListCat w(model, owner);
            w.show();
            for (int i = 0; i < kGrades.size(); ++i)
                w.cmdAddSubCat->click();
            QCOMPARE(w.lstSubCat->count(), 4);
            w.cmdOK->click();
        };
        e->Toolbar1_ButtonClick(5);
        windows.gradingScale = realScale;
        editor::setGradeDialogHook({});
        QCOMPARE(added, 4);

        // Saved through the Save command into a new file.
        e.dialogs.answers << path;
        QVERIFY(e->SaveCommand());
        QCOMPARE(e.prompter.unscripted, 0);

        // The file holds the scale as the author built it, in that order.
        qd::xml::Document saved;
        const std::optional<QByteArray> bytes =
            CryptAPI().DecryptFileBytes(path, qd::testFilePassword());
        QVERIFY(bytes);
        QVERIFY(saved.loadAnsi(*bytes));
        const qd::xml::NodeList cats = saved.documentElement().child(u"category").children(u"cat");
        QCOMPARE(cats.size(), 4);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(cats[i].child(u"level").text(), kGrades[i].level);
            QCOMPARE(cats[i].child(u"condition").text(), QString::number(kGrades[i].condition));
            QCOMPARE(cats[i].child(u"name").text(), kGrades[i].name);
        }
        QVERIFY(!saved.documentElement().child(u"options").child(u"soft_hash_c").text().isEmpty());
    }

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
        const QString testFile = QDir(folder()).filePath(QStringLiteral("Оценки.tst"));
        QVERIFY2(QFile::exists(testFile), "the author saves the test first");
        static qd::LcgRandomSource fixed(3);
        qd::setRng(&fixed);
        QVERIFY(ccf::OpenTest(testFile));
        ccf::resetRunState({.testName = QStringLiteral("Оценки"),
                            .userName = learner,
                            .userGroup = QStringLiteral("7А"),
                            .countQuest = 2});

        qd::ScriptedPrompter prompter;
        QPointer<client::frmTest> window = new client::frmTest();
        window->show();
        ccf::g_Mode = ccf::ModeTest;
        window->Text1->setFocus();
        QTest::keyClicks(window->Text1, typed);
        prompter.answers << qd::MsgResult::Yes;
        window->FinishTest(true);

        client::frmReport *page = client::ResultPage();
        QVERIFY(page);
        const QString sheet = page->RichTextBox1->document()->toPlainText();
        QVERIFY2(sheet.contains(grade), qPrintable(sheet));
        QVERIFY2(sheet.contains(QStringLiteral("Описание: ") + grade), qPrintable(sheet));
        QSignalSpy saved(page, &client::frmReport::saveFinished);
        QVERIFY(saved.wait(20000));
        QCOMPARE(verdicts(QDir(folder()).filePath(QStringLiteral("result.rst"))), stored);

        // The client ends from the page; the next learner's run is a client of its own.
        page->cmdExit->click();
        delete page;
        delete window.data();
        qd::setRng(nullptr);
        ccf::g_Mode = ccf::ModeNone;
    }

    void gradesShowInTheTable() {
        const QString resultFile = QDir(folder()).filePath(QStringLiteral("result.rst"));
        QVERIFY2(QFile::exists(resultFile), "the learners store their runs first");
        qd::ScriptedPrompter prompter;
        prompter.onFile = [&](const qd::FileRequest &request) {
            return request.kind == qd::FileKind::Open
                       ? std::optional<qd::FileAnswer>({resultFile, 0})
                       : std::nullopt;
        };
        auto *window = new viewer::frmReport;
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTest::mouseClick(window->cmdAddFile, Qt::LeftButton);
        prompter.onFile = nullptr;
        QCOMPARE(prompter.messageTexts(), QStringList());
        qd::viewer::ResultsModel *model = window->model();
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(model->cells(0).at(NameColumn), QStringLiteral("Петров"));
        QCOMPARE(model->cells(0).at(GradeColumn), QStringLiteral("хорошо"));
        QCOMPARE(model->cells(1).at(NameColumn), QStringLiteral("Сидоров"));
        QCOMPARE(model->cells(1).at(GradeColumn), QStringLiteral("неудовлетворительно"));
        delete window;
    }
};

QTEST_MAIN(TestGrades)
#include "tst_grades.moc"
