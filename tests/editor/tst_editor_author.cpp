// What an author meets in the editor's main window: menu pictures, texts after a language
// switch, long question lists, the points boxes, empty tests and labels that must fit.
#include "common/mdlLanguage.h"
#include "editor_fixture.h"

#include "editor/main/RichFormatBox.h"
#include "editor/main/editor_icons.h"
#include "editor/main/editor_rules.h"
#include "platform/richtext/richtext.h"
#include "support/recording_desktop.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

using editortest::Editor;
using qd::editor::Picture;

namespace {

QImage iconImage(const QIcon &icon) {
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class tst_EditorAuthor : public QObject {
    Q_OBJECT
private slots:
    void init() {
        qd::editor::openTest().replaceDocument(qd::xml::Document(), QString(), QString());
    }

    // Every item of the help menu shows its own picture.
    void helpMenuPictures() {
        Editor e;
        const QList<std::pair<QAction *, Picture>> items = {
            {e->mnuHelp, Picture::Help},      {e->mnuUpdate, Picture::Update},
            {e->mnuSite, Picture::Site},      {e->mnuDonate, Picture::Donate},
            {e->mnuAbout, Picture::About},    {e->mnuNew, Picture::New},
            {e->mnuExit, Picture::Exit},      {e->mnuVerifyTest, Picture::Check},
            {e->mnuOption, Picture::Settings}};
        for (const auto &[action, picture] : items) {
            QVERIFY(!action->icon().isNull());
            QCOMPARE(
                iconImage(action->icon()),
                qd::editor::picture(picture, 16).toImage().convertToFormat(QImage::Format_ARGB32));
        }
    }

    // A title never carries control characters, whatever the text it is made of ends with.
    void titlesWithoutControlCharacters_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shown");
        QTest::newRow("cancel password") << mdlLanguage::GetLangString(214) + "\r\n"
                                         << mdlLanguage::GetLangString(214).trimmed();
        QTest::newRow("auto-update question") << mdlLanguage::GetLangString(241) + "\r\n\r\n"
                                              << mdlLanguage::GetLangString(241).trimmed();
        QTest::newRow("break inside") << "One\r\nTwo\t"
                                      << "One Two";
    }
    void titlesWithoutControlCharacters() {
        QFETCH(QString, title);
        QFETCH(QString, shown);
        qd::ScriptedPrompter prompter;
        qd::msgBoxText(QStringLiteral("text"), qd::MsgIcon::Question, qd::MsgButtons::YesNo, title);
        qd::InputRequest request;
        request.title = title;
        qd::inputBoxText(request);
        QCOMPARE(prompter.messages.at(0).title, shown);
        QCOMPARE(prompter.inputRequests.at(0).title, shown);
    }
    void cancelledPasswordBoxTitle() {
        Editor e;
        e.newTest();
        QTemporaryDir dir;
        e.prompter.inputs << std::nullopt;
        e.prompter.answers << qd::MsgResult::Yes;
        e.dialogs.answers << dir.filePath(QStringLiteral("t.tst"));
        QVERIFY(e->SaveCommand());
        QVERIFY(!e.prompter.messages.isEmpty());
        for (const qd::MsgRequest &m : e.prompter.messages)
            for (QChar c : m.title)
                QVERIFY2(c.category() != QChar::Other_Control, qPrintable(m.title));
    }

    // Numbers up to 2000 and the marks' headers fit their columns, and the list its pane.
    void questionNumbersFit() {
        Editor e;
        e.newTest();
        while (e->lvwQ->topLevelItemCount() < 105)
            e->AddQuestionOfType(1);
        QCOMPARE(e->lvwQ->topLevelItemCount(), 105);
        const QFontMetrics fm(e->lvwQ->font());
        QTreeWidgetItem *last = e->lvwQ->topLevelItem(104);
        QCOMPARE(last->text(0), QStringLiteral("105"));
        const int iconSide = e->lvwQ->iconSize().isValid() ? e->lvwQ->iconSize().width() : 16;
        QVERIFY2(e->lvwQ->columnWidth(0) >=
                     iconSide + fm.horizontalAdvance(QStringLiteral("2000")) + 8,
                 qPrintable(QString::number(e->lvwQ->columnWidth(0))));
        for (int column : {1, 2}) {
            const QString header = e->lvwQ->headerItem()->text(column);
            QVERIFY2(e->lvwQ->columnWidth(column) >= fm.horizontalAdvance(header) + 8,
                     qPrintable(header));
        }
        int columns = 0;
        for (int column = 0; column < 3; ++column)
            columns += e->lvwQ->columnWidth(column);
        QVERIFY2(
            e->lvwQ->viewport()->width() >= columns,
            qPrintable(QStringLiteral("%1 < %2").arg(e->lvwQ->viewport()->width()).arg(columns)));
        QVERIFY(e->lvwQ->geometry().right() < e->Frame6->width());
        QVERIFY(e->Frame6->geometry().right() < e->tbs2Body->geometry().left());
    }

    // Points that are stored as 0 are warned about while typing, and the warning fits.
    void zeroPointsWarning_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("warned");
        QTest::newRow("0,04 is stored as 0") << "0,04" << true;
        QTest::newRow("0.04") << "0.04" << true;
        QTest::newRow("0") << "0" << true;
        QTest::newRow("0,05 is stored as 0,1") << "0,05" << false;
        QTest::newRow("2") << "2" << false;
    }
    void zeroPointsWarning() {
        QFETCH(QString, typed);
        QFETCH(bool, warned);
        Editor e;
        e.newTest();
        e->txtPoint->setFocus();
        e->txtPoint->selectAll();
        QTest::keyClicks(e->txtPoint, typed);
        QCOMPARE(e->lblPoint->isVisibleTo(e->Frame1), warned);
        QVERIFY2(e->lblPoint->width() >= e->lblPoint->sizeHint().width(),
                 qPrintable(QStringLiteral("%1 < %2")
                                .arg(e->lblPoint->width())
                                .arg(e->lblPoint->sizeHint().width())));
        QVERIFY(e->lblPoint->geometry().right() < e->Frame1->width());
    }

    // The batch panel's tip range starts at 0 in every language.
    void tipRangeFromZero_data() {
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("fromZero");
        QTest::newRow("Russian") << "от 0,1 до 100 кратно 0,1"
                                 << "от 0 до 100 кратно 0,1";
        QTest::newRow("English") << "from 0.1 to 100 in steps of 0.1"
                                 << "from 0 to 100 in steps of 0.1";
        QTest::newRow("no number") << "any"
                                   << "any";
    }
    void tipRangeFromZero() {
        QFETCH(QString, range);
        QFETCH(QString, fromZero);
        QCOMPARE(qd::editor::rangeFromZero(range), fromZero);
    }

    // A language switch with a test open shows the test's own values in the new captions.
    void languageSwitchKeepsTheTestsValues() {
        QTemporaryDir home;
        QDir().mkpath(home.filePath(QStringLiteral("language")));
        QVERIFY(QFile::copy(QStringLiteral(QD_ENGLISH_DLL),
                            home.filePath(QStringLiteral("language/English.dll"))));
        qputenv("QUADRELL_HOME", home.path().toUtf8());
        const auto restore = qScopeGuard([] {
            mdlLanguage::FreeLanguageDll();
            mdlLanguage::g_Language = QStringLiteral("Russian");
            qunsetenv("QUADRELL_HOME");
        });
        Editor e;
        e.newTest();
        while (e->lvwQ->topLevelItemCount() < 3)
            e->AddQuestionOfType(1);
        e->AddTipCommand();
        const QString russianTip = e->tbs2->tabText(1);
        const QString russianSum = e->lblCountTipPoint->text();
        const QString count = e->lblCount->text();
        QCOMPARE(count, QStringLiteral("3"));
        const int english = e->mnuLanguage[0]->data().toString() == u"English" ? 0 : 1;
        e->ChooseLanguage(english);
        QCOMPARE(mdlLanguage::g_Language.toLower(), QStringLiteral("english"));
        QCOMPARE(e->lblCount->text(), count);
        QCOMPARE(e->lblQountAllQuest->text(),
                 QString::number(qd::editor::openTest().currentQuestion()));
        QCOMPARE(e->tbs2->count(), 2);
        QCOMPARE(e->tbs2->tabText(1), mdlLanguage::GetLangString(544).trimmed());
        QVERIFY(e->tbs2->tabText(1) != russianTip);
        QCOMPARE(e->lblCountTipPoint->text(),
                 qd::editor::tipSumText(qd::editor::pointSums(qd::editor::openTest().document())));
        QVERIFY(e->lblCountTipPoint->text() != russianSum);
    }

    // The help item opens the program folder's help file with the desktop's program for it;
    // without the file it says so and opens nothing.
    void helpFile() {
        QTemporaryDir home;
        qputenv("QUADRELL_HOME", QFile::encodeName(home.path()));
        const auto restore = qScopeGuard([] { qunsetenv("QUADRELL_HOME"); });
        qd::RecordingDesktop desktop;
        Editor e;
        e->mnuHelp->trigger();
        QCOMPARE(desktop.opened.size(), 0);
        QCOMPARE(e.prompter.messages.size(), 1);
        QCOMPARE(e.prompter.messages[0].textId, 212);
        QCOMPARE(e.prompter.messages[0].titleId, 195);

        QFile help(home.filePath(QStringLiteral("help.chm")));
        QVERIFY(help.open(QIODevice::WriteOnly));
        help.close();
        e->mnuHelp->trigger();
        QCOMPARE(desktop.opened, QList<QUrl>{QUrl::fromLocalFile(help.fileName())});
        QCOMPARE(e.prompter.messages.size(), 1);
    }

    // A test without questions opened after another shows nothing of the other.
    void openingATestWithoutQuestions() {
        QTemporaryDir dir;
        Editor e;
        e.newTest();
        const QString empty = dir.filePath(QStringLiteral("empty.tst"));
        qd::xml::Node questions =
            qd::editor::openTest().document().documentElement().child(u"questions");
        while (!questions.firstChild().isNull())
            questions.removeChild(questions.firstChild());
        e.prompter.inputs << QStringLiteral("pw");
        e.dialogs.answers << empty;
        QVERIFY(e->SaveCommand());
        e->TestIsOpen = false;
        e.newTest();
        e->rtbQ->rtb1->setFocus();
        QTest::keyClicks(e->rtbQ->rtb1, QStringLiteral("Alpha"));
        e->commitEditors();
        e.prompter.answers << qd::MsgResult::No; // do not save the new test
        e.prompter.inputs << QStringLiteral("pw");
        QVERIFY(e->ClickOpenButton(empty));
        QCOMPARE(e->lvwQ->topLevelItemCount(), 0);
        QVERIFY(!e->rtbQ->rtb1->toPlainText().contains(QStringLiteral("Alpha")));
        QVERIFY(e->rtbView->document()->toPlainText().trimmed().isEmpty());
        QVERIFY(!e->Frame2->isEnabled());
        e->AddQuestionOfType(1);
        QVERIFY(e->Frame2->isEnabled());
    }
};

QTEST_MAIN(tst_EditorAuthor)
#include "tst_editor_author.moc"
