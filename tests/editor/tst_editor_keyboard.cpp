// The editor from the keyboard: the menus' access keys in both languages, F10 and a lone Alt to
// the menu bar and Esc back, Ctrl+Tab out of a rich-text box. The test runs offscreen, and once
// more under a real X server (editor_keyboard_x11), where the keys also come through the X
// server itself (xdotool types them).
#include "common/mdlLanguage.h"
#include "common/menu_keys.h"
#include "editor/main/RichFormatBox.h"
#include "platform/richtext/richtext.h"
#include "support/editor_window.h"
#include "support/english_home.h"
#include "support/x11_session.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

using editortest::Editor;

namespace {

// Every item of a menu level has one access key, none shared with a sibling; the same below.
void checkLevel(const QList<QAction *> &actions, const QString &where) {
    QSet<QKeyCombination> keys;
    for (QAction *a : actions) {
        if (a->isSeparator() || a->text().isEmpty())
            continue;
        const QString shown = qd::withoutAccessKey(a->text());
        const QKeySequence key = QKeySequence::mnemonic(a->text());
        QVERIFY2(!key.isEmpty(),
                 qPrintable(where + QStringLiteral(": no access key for ") + shown));
        QVERIFY2(!keys.contains(key[0]), qPrintable(where + QStringLiteral(": the access key of ") +
                                                    shown + QStringLiteral(" is taken")));
        keys.insert(key[0]);
        if (QMenu *sub = a->menu())
            checkLevel(sub->actions(), where + QStringLiteral(" > ") + shown);
    }
}

QWidget *focused() {
    return QApplication::focusWidget();
}

// Pixels of the highlight colour in the bar's title of action.
int highlightPixels(QMenuBar *bar, QAction *action) {
    const QImage image = bar->grab(bar->actionGeometry(action)).toImage();
    const QColor highlight = bar->palette().color(QPalette::Highlight);
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == highlight ? 1 : 0;
    return n;
}

bool onX11() {
    return QGuiApplication::platformName() == u"xcb";
}

// Presses a key the way the platform delivers it: through the X server on X11.
void press(const QString &key) {
    if (onX11()) {
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), key}), 0);
        return;
    }
    QWidget *target = focused();
    QVERIFY(target);
    if (key == u"alt") {
        QTest::keyPress(target, Qt::Key_Alt, Qt::AltModifier);
        QTest::keyRelease(target, Qt::Key_Alt, Qt::NoModifier);
    } else if (key == u"F10") {
        QTest::keyClick(target, Qt::Key_F10);
    } else if (key == u"Escape") {
        QTest::keyClick(target, Qt::Key_Escape);
    }
}

void chooseEnglish(Editor &e) {
    for (int i = 0; i < int(e->mnuLanguage.size()); ++i) {
        if (e->mnuLanguage[std::size_t(i)]->data().toString() == u"English")
            e->ChooseLanguage(i);
    }
    QCOMPARE(mdlLanguage::g_Language.toLower(), QStringLiteral("english"));
}

} // namespace

class tst_EditorKeyboard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // The run meant for X11 has its server, or says why not in main().
        if (!x11session::display().isEmpty())
            QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        qInfo("keys through the %s platform", qPrintable(QGuiApplication::platformName()));
    }
    void init() {
        qd::editor::openTest().replaceDocument(qd::xml::Document(), QString(), QString());
    }

    // The access keys are unique on every level, the texts stay those of the string table, and
    // Alt with the first menu's key opens it, in either language.
    void accessKeys_data() {
        QTest::addColumn<bool>("english");
        QTest::newRow("Russian") << false;
        QTest::newRow("English") << true;
    }
    void accessKeys() {
        QFETCH(bool, english);
        qdtest::EnglishHome home;
        QVERIFY(home.ready());
        Editor e;
        if (english)
            chooseEnglish(e);
        checkLevel(e->menuBar()->actions(), QStringLiteral("menu bar"));
        checkLevel(e->mnuOnTreeView->actions(), QStringLiteral("question list menu"));
        QCOMPARE(qd::withoutAccessKey(e->mnuFile->title()), mdlLanguage::GetLangString(140));
        QCOMPARE(qd::withoutAccessKey(e->mnuOpen->text()), mdlLanguage::GetLangString(142));
        QCOMPARE(qd::withoutAccessKey(e->mnuAboutProg->title()), mdlLanguage::GetLangString(172));

        QVERIFY(QTest::qWaitForWindowActive(e.window.get()));
        const QKeyCombination key = QKeySequence::mnemonic(e->mnuFile->title())[0];
        QWidget *target = focused() ? focused() : e.window.get();
        // A Cyrillic letter has no ASCII form for QTest's key functions.
        const QString letter(QChar(char16_t(key.key())));
        QKeyEvent down(QEvent::KeyPress, key.key(), key.keyboardModifiers(), letter);
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, key.key(), key.keyboardModifiers(), letter);
        QApplication::sendEvent(target, &up);
        QVERIFY(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
        QCOMPARE(QApplication::activePopupWidget(), static_cast<QWidget *>(e->mnuFile));
        QApplication::activePopupWidget()->close();
    }

    // F10 and a lone Alt focus the first menu from a question's text; Esc gives the focus back.
    void menuBarFromTheKeyboard_data() {
        QTest::addColumn<QString>("key");
        QTest::newRow("F10") << "F10";
        QTest::newRow("Alt") << "alt";
    }
    void menuBarFromTheKeyboard() {
        QFETCH(QString, key);
        Editor e;
        e.newTest();
        QVERIFY(QTest::qWaitForWindowActive(e.window.get()));
        auto *bar = qobject_cast<qd::MenuBar *>(e->menuBar());
        QVERIFY(bar);
        QWidget *text = e->rtbQ->rtb1;
        text->setFocus();
        QVERIFY(QTest::qWaitFor([&] { return text->hasFocus(); }));
        const int plain = highlightPixels(bar, e->mnuFile->menuAction());
        press(key);
        QVERIFY(QTest::qWaitFor([&] { return bar->keyboardMode(); }));
        QCOMPARE(bar->activeAction(), e->mnuFile->menuAction());
        QVERIFY2(highlightPixels(bar, e->mnuFile->menuAction()) > plain + 20,
                 "the focused menu is not shown highlighted");
        QVERIFY(!QApplication::activePopupWidget());
        press(QStringLiteral("Escape"));
        QVERIFY(QTest::qWaitFor([&] { return !bar->keyboardMode(); }));
        QVERIFY(QTest::qWaitFor([&] { return text->hasFocus(); }));
    }

    // Tab is typed into a question's text; Ctrl+Tab and Ctrl+Shift+Tab leave it for the next and
    // the previous control.
    void ctrlTabLeavesTheText() {
        Editor e;
        e.newTest();
        QVERIFY(QTest::qWaitForWindowActive(e.window.get()));
        qd::RichTextBox *text = e->rtbQ->rtb1;
        const auto focusText = [&] {
            text->setFocus();
            return QTest::qWaitFor([&] { return text->hasFocus(); });
        };
        QVERIFY(focusText());
        QTest::keyClicks(text, QStringLiteral("a"));
        QTest::keyClick(text, Qt::Key_Tab);
        QCOMPARE(text->Text(), QStringLiteral("a\t"));
        QCOMPARE(focused(), static_cast<QWidget *>(text));

        QTest::keyClick(text, Qt::Key_Tab, Qt::ControlModifier);
        QWidget *next = focused();
        QVERIFY(next && next != text);
        QVERIFY(focusText());
        QTest::keyClick(text, Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
        QWidget *previous = focused();
        QVERIFY(previous && previous != text && previous != next);
        QCOMPARE(text->Text(), QStringLiteral("a\t"));
    }
};

// Registered twice: offscreen, and with the xcb platform, for which the test starts an X server
// and a window manager of its own.
int main(int argc, char **argv) {
    if (qEnvironmentVariable("QT_QPA_PLATFORM") == u"xcb" && !x11session::start())
        std::fprintf(stderr, "no X server could be started: the keys are sent offscreen\n");
    int rc = 0;
    {
        QApplication app(argc, argv);
        tst_EditorKeyboard test;
        rc = QTest::qExec(&test, argc, argv);
    }
    x11session::stop();
    return rc;
}

#include "tst_editor_keyboard.moc"
