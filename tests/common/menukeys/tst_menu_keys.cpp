// Access keys of menus and the menu bar taken from the keyboard (F10, a lone Alt, Esc).
#include "common/menu_keys.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QTest>
#include <QTextEdit>

using qd::MenuBar;

namespace {

// A window with a bar of three menus (the middle one disabled items aside) and a text box that
// has the focus.
struct Window {
    QMainWindow main;
    MenuBar *bar = new MenuBar(&main);
    QTextEdit *text = new QTextEdit(&main);
    QMenu *file = nullptr;
    QMenu *edit = nullptr;
    QMenu *help = nullptr;
    Window() {
        main.setMenuBar(bar);
        main.setCentralWidget(text);
        file = bar->addMenu(QStringLiteral("File"));
        file->addAction(QStringLiteral("New"));
        file->addAction(QStringLiteral("Open..."));
        edit = bar->addMenu(QStringLiteral("Edit"));
        edit->addAction(QStringLiteral("Copy"));
        help = bar->addMenu(QStringLiteral("Help"));
        help->addAction(QStringLiteral("About"));
        qd::assignAccessKeys(bar);
        main.resize(400, 300);
        main.show();
    }
    bool ready() {
        if (!QTest::qWaitForWindowActive(&main))
            return false;
        text->setFocus();
        return QTest::qWaitFor([&] { return text->hasFocus(); });
    }
    // The menu bar's focused menu, by its shown title; empty when the bar has no keyboard.
    QString focusedMenu() const {
        if (!bar->keyboardMode())
            return {};
        return qd::withoutAccessKey(bar->activeAction()->text());
    }
};

void pressAlone(QWidget *w, Qt::Key key) {
    QTest::keyPress(w, key, key == Qt::Key_Alt ? Qt::AltModifier : Qt::NoModifier);
    QTest::keyRelease(w, key, Qt::NoModifier);
}

QWidget *focused() {
    return QApplication::focusWidget();
}

// Pixels of the highlight colour in the bar's title of action.
int highlightPixels(MenuBar *bar, QAction *action) {
    const QImage image = bar->grab(bar->actionGeometry(action)).toImage();
    const QColor highlight = bar->palette().color(QPalette::Highlight);
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == highlight)
                ++n;
    return n;
}

} // namespace

class TestMenuKeys : public QObject {
    Q_OBJECT

private slots:
    // One menu level: each text gets a key unique among its siblings, its first letter where
    // that is free.
    void keysOfOneLevel_data() {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("marked");
        QTest::newRow("first letters")
            << QStringList{"File", "Edit", "Help"} << QStringList{"&File", "&Edit", "&Help"};
        QTest::newRow("a later word's first letter")
            << QStringList{"Save test", "Save the file compatible"}
            << QStringList{"&Save test", "Save &the file compatible"};
        QTest::newRow("any letter when no word's first is free")
            << QStringList{"Save", "Text", "Save text"}
            << QStringList{"&Save", "&Text", "S&ave text"};
        QTest::newRow("case does not matter")
            << QStringList{"open", "Options"} << QStringList{"&open", "O&ptions"};
        QTest::newRow("signs before the first letter")
            << QStringList{"=> Import", "Export=>"} << QStringList{"=> &Import", "&Export=>"};
        QTest::newRow("Cyrillic") << QStringList{"Файл", "Конфигурация теста", "Язык интерфейса",
                                                 "О программе"}
                                  << QStringList{"&Файл", "&Конфигурация теста", "&Язык интерфейса",
                                                 "&О программе"};
        QTest::newRow("Cyrillic clash")
            << QStringList{"Сохранить тест", "Сохранить файл совместимо", "Открыть",
                           "Объединить с другим"}
            << QStringList{"&Сохранить тест", "Сохранить &файл совместимо", "&Открыть",
                           "Объединить с &другим"};
        QTest::newRow("no letter left")
            << QStringList{"ab", "ba", "ab"} << QStringList{"&ab", "&ba", "ab"};
        QTest::newRow("an ampersand stays one")
            << QStringList{"Q&A", "Quit"} << QStringList{"&Q&&A", "Q&uit"};
    }
    void keysOfOneLevel() {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, marked);
        QSet<QChar> taken;
        QStringList got;
        for (const QString &t : texts)
            got << qd::withAccessKey(t, taken);
        QCOMPARE(got, marked);
        for (qsizetype i = 0; i < texts.size(); ++i)
            QCOMPARE(qd::withoutAccessKey(got.at(i)), texts.at(i));
    }

    // Each submenu is a level of its own; a second call after a text changed marks that text
    // anew and leaves the others as they were.
    void keysOfMenus() {
        QMenuBar bar;
        QMenu *file = bar.addMenu(QStringLiteral("File"));
        QAction *fileNew = file->addAction(QStringLiteral("New"));
        file->addSeparator();
        QMenu *import = file->addMenu(QStringLiteral("Import"));
        QAction *fromFile = import->addAction(QStringLiteral("From a file"));
        QMenu *format = bar.addMenu(QStringLiteral("Format"));
        qd::assignAccessKeys(&bar);
        QCOMPARE(file->title(), QStringLiteral("&File"));
        QCOMPARE(fileNew->text(), QStringLiteral("&New"));
        QCOMPARE(import->title(), QStringLiteral("&Import"));
        QCOMPARE(fromFile->text(), QStringLiteral("&From a file")); // F is taken one level up only
        QCOMPARE(format->title(), QStringLiteral("F&ormat"));

        qd::assignAccessKeys(&bar);
        QCOMPARE(file->title(), QStringLiteral("&File"));
        QCOMPARE(format->title(), QStringLiteral("F&ormat"));

        file->setTitle(QStringLiteral("Datei"));
        qd::assignAccessKeys(&bar);
        QCOMPARE(file->title(), QStringLiteral("&Datei"));
        QCOMPARE(format->title(), QStringLiteral("&Format"));
    }

    // F10 and a lone Alt give the bar the keyboard with its first menu focused; Esc, F10 or Alt
    // again leave it and give the focus back to the text.
    void barFromTheKeyboard_data() {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("menu"); // the focused menu after the keys; empty: none
        QTest::addColumn<bool>("popup");   // a menu's popup shown
        QTest::newRow("F10") << QStringList{"F10"} << "File" << false;
        QTest::newRow("Alt") << QStringList{"Alt"} << "File" << false;
        QTest::newRow("F10, Esc") << QStringList{"F10", "Esc"} << "" << false;
        QTest::newRow("Alt, Esc") << QStringList{"Alt", "Esc"} << "" << false;
        QTest::newRow("F10 twice") << QStringList{"F10", "F10"} << "" << false;
        QTest::newRow("Alt twice") << QStringList{"Alt", "Alt"} << "" << false;
        QTest::newRow("F10, Right") << QStringList{"F10", "Right"} << "Edit" << false;
        QTest::newRow("F10, Left") << QStringList{"F10", "Left"} << "Help" << false;
        QTest::newRow("F10, Down opens") << QStringList{"F10", "Down"} << "File" << true;
        QTest::newRow("F10, letter opens") << QStringList{"F10", "H"} << "Help" << true;
        QTest::newRow("Alt with a letter") << QStringList{"Alt+E"} << "Edit" << true;
        QTest::newRow("a typed letter is no menu") << QStringList{"E"} << "" << false;
    }
    void barFromTheKeyboard() {
        QFETCH(QStringList, keys);
        Window w;
        QVERIFY(w.ready());
        for (const QString &key : keys) {
            QWidget *target = QApplication::activePopupWidget();
            if (!target)
                target = focused();
            QVERIFY(target);
            if (key == u"F10")
                pressAlone(target, Qt::Key_F10);
            else if (key == u"Alt")
                pressAlone(target, Qt::Key_Alt);
            else if (key == u"Esc")
                QTest::keyClick(target, Qt::Key_Escape);
            else if (key == u"Right")
                QTest::keyClick(target, Qt::Key_Right);
            else if (key == u"Left")
                QTest::keyClick(target, Qt::Key_Left);
            else if (key == u"Down")
                QTest::keyClick(target, Qt::Key_Down);
            else if (key.startsWith(u"Alt+"))
                QTest::keyClick(target, key.back().toLatin1(), Qt::AltModifier);
            else
                QTest::keyClick(target, key.back().toLower().toLatin1());
        }
        QFETCH(QString, menu);
        QFETCH(bool, popup);
        QCOMPARE(w.focusedMenu(), menu);
        QCOMPARE(QApplication::activePopupWidget() != nullptr, popup);
        if (menu.isEmpty())
            QCOMPARE(focused(), static_cast<QWidget *>(w.text));
        if (QWidget *open = QApplication::activePopupWidget())
            open->close();
    }

    // The focused menu is drawn highlighted, though its popup is closed.
    void focusedMenuIsHighlighted() {
        Window w;
        QVERIFY(w.ready());
        QAction *first = w.file->menuAction();
        const int before = highlightPixels(w.bar, first);
        pressAlone(focused(), Qt::Key_F10);
        QCOMPARE(w.focusedMenu(), QStringLiteral("File"));
        QVERIFY2(highlightPixels(w.bar, first) > before + 20,
                 "the focused menu's title is not highlighted");
    }
};

QTEST_MAIN(TestMenuKeys)
#include "tst_menu_keys.moc"
