// What an author meets in the editor's main window: menu pictures, texts after a language
// switch, long question lists, the points boxes, empty tests and labels that must fit.
#include "common/mdlLanguage.h"
#include "editor_fixture.h"

#include "editor/main/editor_icons.h"

#include <QAction>
#include <QImage>
#include <QTemporaryDir>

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
};

QTEST_MAIN(tst_EditorAuthor)
#include "tst_editor_author.moc"
