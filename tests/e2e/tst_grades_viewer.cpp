// The teacher's part of the grading road: the result.rst of e2e_grades_client, added in the
// results viewer, lists both attempts with the grades the client gave.
#include "platform/settings/settings.h"
#include "support/scripted_prompter.h"
#include "viewer/frmReport.h"
#include "viewer/results_model.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

namespace {
const QString kFolder = QStringLiteral(QD_E2E_FOLDER);
// Zero-based positions in the string list that cells() returns for a row, so they must follow the
// model's column order: at(1) is the name, at(9) the grade.
constexpr int NameColumn = 1;
constexpr int GradeColumn = 9;
} // namespace

class TestGradesViewer : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the test slots, so both settings are stored before the viewer
    // window is built.
    void initTestCase() {
        qd::settings::saveSetting("Language", "Language", "Russian");
        qd::settings::saveSetting("Report", "DontShowSplashScreen", "1");
    }
    void gradesShowInTheTable() {
        const QString resultFile = QDir(kFolder).filePath(QStringLiteral("result.rst"));
        QVERIFY2(QFile::exists(resultFile), "e2e_grades_client stores the runs first");
        qd::ScriptedPrompter prompter;
        // Stands in for the file dialog: an Open request gets resultFile, while a request of
        // another kind gets no answer.
        prompter.onFile = [&](const qd::FileRequest &request) {
            return request.kind == qd::FileKind::Open
                       ? std::optional<qd::FileAnswer>({resultFile, 0})
                       : std::nullopt;
        };
        auto *window = new viewer::frmReport;
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The click is delivered synchronously, so the file request has to come before the next
        // line removes the handler.
        QTest::mouseClick(window->cmdAddFile, Qt::LeftButton);
        prompter.onFile = nullptr;
        QCOMPARE(prompter.messageTexts(), QStringList());
        qd::viewer::ResultsModel *model = window->model();
        // A failed comparison leaves the slot here, so rows 0 and 1 are read only when both exist.
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(model->cells(0).at(NameColumn), QStringLiteral("Петров"));
        QCOMPARE(model->cells(0).at(GradeColumn), QStringLiteral("хорошо"));
        QCOMPARE(model->cells(1).at(NameColumn), QStringLiteral("Сидоров"));
        QCOMPARE(model->cells(1).at(GradeColumn), QStringLiteral("неудовлетворительно"));
        delete window;
    }
};

QTEST_MAIN(TestGradesViewer)
#include "tst_grades_viewer.moc"
