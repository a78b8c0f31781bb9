// What an author meets in the editor's main window: menu pictures, texts after a language
// switch, long question lists, the points boxes, empty tests and labels that must fit.
#include "common/mdlLanguage.h"
#include "editor_fixture.h"

#include "editor/main/editor_icons.h"

#include <QAction>
#include <QImage>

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
};

QTEST_MAIN(tst_EditorAuthor)
#include "tst_editor_author.moc"
