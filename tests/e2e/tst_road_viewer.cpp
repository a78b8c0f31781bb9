// The teacher's end of the road: the result.rst that the learner's runs of e2e_road stored is
// added in the results viewer through its add button, its attempts appear as rows with what the
// client stored, and each row is tied to the test file it was taken with.
#include "common/file_format.h"
#include "common/mdlBrowse.h"
#include "platform/settings/settings.h"
#include "support/scripted_prompter.h"
#include "viewer/frmReport.h"
#include "viewer/matching.h"
#include "viewer/mdlCommonFunc.h"
#include "viewer/mdlListView.h"
#include "viewer/results_model.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

namespace {
const QString kFolder = QStringLiteral(QD_E2E_FOLDER);
const QString kDemo = QStringLiteral("Общие знания");
const QString kWithAnswers = QStringLiteral("С просмотром");

// Columns of the results table.
enum Column {
    Number,
    Name,
    Group,
    Test,
    Start,
    End,
    Minutes,
    Points,
    AllPoints,
    Grade,
    Right,
    Asked,
    Unanswered,
    Tips,
    TipPoints
};
} // namespace

class TestRoadViewer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        qd::settings::saveSetting("Language", "Language", "Russian");
        qd::settings::saveSetting("Report", "DontShowSplashScreen", "1");
    }
    void resultFileOfTheRunsIsAddedAndMatched();
};

void TestRoadViewer::resultFileOfTheRunsIsAddedAndMatched() {
    const QString resultFile = QDir(kFolder).filePath(QStringLiteral("result.rst"));
    QVERIFY2(QFile::exists(resultFile), "e2e_road stores the runs' result.rst first");
    qd::ScriptedPrompter prompter;
    const mdlBrowse::DialogHook previous =
        mdlBrowse::setDialogHook([&](const mdlBrowse::DialogRequest &request) {
            return request.kind == mdlBrowse::DialogKind::Open
                       ? std::optional<mdlBrowse::DialogAnswer>({resultFile, 0})
                       : std::nullopt;
        });

    auto *window = new viewer::frmReport;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTest::mouseClick(window->cmdAddFile, Qt::LeftButton);
    mdlBrowse::setDialogHook(previous);
    QCOMPARE(prompter.messageTexts(), QStringList());
    QCOMPARE(window->lstResult->count(), 1);

    // Both runs as rows, with what the client stored.
    qd::viewer::ResultsModel *model = window->model();
    QCOMPARE(model->rowCount(), 2);
    const QStringList demo = model->cells(0);
    QCOMPARE(demo.at(Name), QStringLiteral("Иванов"));
    QCOMPARE(demo.at(Group), QStringLiteral("10Б"));
    QCOMPARE(demo.at(Test), kDemo);
    QCOMPARE(qd::readDecimal(demo.at(Points)), 6.0);
    QCOMPARE(qd::readDecimal(demo.at(AllPoints)), 7.0);
    QCOMPARE(demo.at(Right), QStringLiteral("4"));
    QCOMPARE(demo.at(Asked), QStringLiteral("5"));
    QCOMPARE(demo.at(Unanswered), QStringLiteral("0"));
    QVERIFY(!demo.at(Minutes).isEmpty()); // the client's dates read back
    const QStringList second = model->cells(1);
    QCOMPARE(second.at(Test), kWithAnswers);
    QCOMPARE(second.at(Unanswered), QStringLiteral("5"));

    // The demo test file is the very test of the first run; the second run's test only differs
    // from it in its settings.
    const QString demoTest = QDir(kFolder).filePath(kDemo + ".tst");
    QCOMPARE(viewer::mdlCommonFunc::MatchTestWithResults(
                 demoTest, viewer::mdlCommonFunc::GetTestHashes(demoTest)),
             2);
    QCOMPARE(model->tag(0), demoTest);
    QCOMPARE(viewer::mdlListView::RowColour(1),
             qd::viewer::matchColour(qd::viewer::MatchKind::Exact));
    QCOMPARE(viewer::mdlListView::RowColour(2),
             qd::viewer::matchColour(qd::viewer::MatchKind::SettingsChanged));
    const QString otherTest = QDir(kFolder).filePath(kWithAnswers + ".tst");
    QVERIFY(viewer::mdlCommonFunc::MatchTestWithResults(
                otherTest, viewer::mdlCommonFunc::GetTestHashes(otherTest)) >= 1);
    QCOMPARE(model->tag(1), otherTest);
    QCOMPARE(viewer::mdlListView::RowColour(2),
             qd::viewer::matchColour(qd::viewer::MatchKind::Exact));
    delete window;
}

QTEST_MAIN(TestRoadViewer)
#include "tst_road_viewer.moc"
