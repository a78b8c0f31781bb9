// What an author met in the editor: the help menu's pictures, the batch panel's English tip
// range, and the editors' default size in the size list.
#include "editor_fixture.h"

#include "common/mdlLanguage.h"
#include "editor/main/RichFormatBox.h"
#include "editor/main/editor_icons.h"
#include "editor/main/frmFormatText.h"
#include "platform/richtext/richtext.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using editortest::Editor;
using qd::editor::Picture;

namespace {

QImage imageOf(const QIcon &icon) {
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestEditorAuthor : public QObject {
    Q_OBJECT
private slots:
    void init() {
        qd::editor::openTest().replaceDocument(qd::xml::Document(), QString(), QString());
    }

    // Each item of the help menu shows its own picture.
    void helpMenuPictures() {
        Editor e;
        const std::pair<QAction *, Picture> expected[] = {{e->mnuHelp, Picture::Help},
                                                          {e->mnuUpdate, Picture::Update},
                                                          {e->mnuSite, Picture::Site},
                                                          {e->mnuDonate, Picture::Donate},
                                                          {e->mnuAbout, Picture::About}};
        for (const auto &[action, picture] : expected) {
            QVERIFY2(!action->icon().isNull(), qPrintable(action->text()));
            QVERIFY2(imageOf(action->icon()) == imageOf(QIcon(qd::editor::picture(picture))),
                     qPrintable(action->text()));
        }
    }

    // A tip may cost nothing: the batch panel's range starts at 0 in every language.
    void tipRangeStartsAtZero_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("range");
        QTest::newRow("Russian") << "Russian" << QStringLiteral("от 0 до 100 кратно 0,1");
        QTest::newRow("English") << "English" << QStringLiteral("from 0 to 100 in steps of 0.1");
    }
    void tipRangeStartsAtZero() {
        QFETCH(QString, language);
        QFETCH(QString, range);
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("QUADRELL_HOME");
        qputenv("QUADRELL_HOME", QFile::encodeName(home.path()));
        QVERIFY(QDir(home.path()).mkdir("language"));
        QVERIFY(QFile::copy(QStringLiteral(QD_ENGLISH_DLL), home.filePath("language/English.dll")));
        QVERIFY(mdlLanguage::SwitchLanguage(language));
        {
            Editor e;
            QCOMPARE(e->lblGStipRange->text(), range);
        }
        QVERIFY(mdlLanguage::SwitchLanguage(QStringLiteral("Russian")));
        qputenv("QUADRELL_HOME", oldHome);
    }

    // The editors' default size (9 pt) is in the size list, with 8 pt before it.
    void defaultSizeIsOffered() {
        Editor e;
        e.newTest();
        editor::RichFormatBox *box = e->rtbQ;
        QCOMPARE(box->cboFONTSIZE->itemText(0), QStringLiteral("8"));
        QCOMPARE(box->cboFONTSIZE->itemText(1), QStringLiteral("9"));
        QCOMPARE(box->cboFONTSIZE->itemText(2), QStringLiteral("10"));
    }
};

QTEST_MAIN(TestEditorAuthor)
#include "tst_editor_author.moc"
