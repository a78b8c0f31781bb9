// The author's end of the grading road: in the editor's main window a test of two questions
// gets a scale of four grades through the grade editor and its grade dialog, and is saved. The
// client's run (e2e_grades_client) and the viewer (e2e_grades_viewer) take it from there.
#include "../editor/editor_fixture.h"

#include "common/CryptAPI.h"
#include "common/TextScr.h"
#include "common/mdlLanguage.h"
#include "common/passwords.h"
#include "editor/model/test_model.h"
#include "editor/settings/editor_windows.h"
#include "editor/settings/frmCat.h"
#include "editor/settings/frmListCat.h"
#include "editor/settings/grading_windows.h"
#include "platform/richtext/richtext.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {
const QString kFolder = QStringLiteral(QD_E2E_FOLDER);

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
} // namespace

class TestGradesEditor : public QObject {
    Q_OBJECT
private slots:
    void authorBuildsAScaleAndSaves() {
        QDir().mkpath(kFolder);
        const QString path = QDir(kFolder).filePath(QStringLiteral("Оценки.tst"));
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
        const auto rtf = [](const QString &t) {
            return qd::rtf::plainTextToRtf(t, QStringLiteral("Arial"), 12);
        };
        test.question(1).child(u"question").setText(rtf(QStringLiteral("Capital of France?")));
        test.answer(1, 1).child(u"text").setText(QStringLiteral("Paris"));
        test.question(1).child(u"point").setText(QStringLiteral("3"));
        test.question(2).child(u"question").setText(rtf(QStringLiteral("Pick one")));
        test.answer(2, 1).child(u"text").setText(rtf(QStringLiteral("one")));
        test.answer(2, 1).child(u"is_right").setText(QStringLiteral("1"));
        test.answer(2, 2).child(u"text").setText(rtf(QStringLiteral("two")));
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
};

QTEST_MAIN(TestGradesEditor)
#include "tst_grades_editor.moc"
