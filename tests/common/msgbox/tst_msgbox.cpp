// Real message boxes (no prompter): where they open and whom they stay with.
#include "common/msg_box.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

namespace {

struct Seen {
    bool shown = false;
    QRect geometry;
    QWidget *parent = nullptr;
    bool onTop = false;
    QString text;
    QString title;
};

// Answers the next box with its first button, noting what it looked like.
void answerNextBox(Seen *seen) {
    QTimer::singleShot(0, [seen] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return answerNextBox(seen);
        seen->shown = true;
        seen->geometry = box->geometry();
        seen->parent = box->parentWidget();
        seen->onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        seen->text = box->text();
        seen->title = box->windowTitle();
        box->buttons().first()->click();
    });
}

} // namespace

class TestMsgBox : public QObject {
    Q_OBJECT
private slots:
    void titlesHoldNoControlCharacters_data();
    void titlesHoldNoControlCharacters();
    // Without an owner on screen (the start-up boxes: help, a test that cannot be opened, a
    // missing translation) the box opens centred on the screen and on top; with one it stays
    // with its owner.
    void placement_data() {
        QTest::addColumn<int>("owner"); // 0 none, 1 hidden, 2 shown
        QTest::addColumn<bool>("centred");
        QTest::newRow("no owner") << 0 << true;
        QTest::newRow("owner not shown yet") << 1 << true;
        QTest::newRow("owner on screen") << 2 << false;
    }
    void placement() {
        QFETCH(int, owner);
        QFETCH(bool, centred);
        QWidget window;
        window.setGeometry(0, 0, 300, 200);
        if (owner == 2) {
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
        Seen seen;
        answerNextBox(&seen);
        const qd::MsgResult result = qd::msgBoxText(
            QStringLiteral("A text of some length, to give the box its size"),
            qd::MsgIcon::Information, qd::MsgButtons::OkCancel, "Title", owner ? &window : nullptr);
        QVERIFY(seen.shown);
        QCOMPARE(result, qd::MsgResult::Ok);
        QCOMPARE(seen.text, QStringLiteral("A text of some length, to give the box its size"));
        QCOMPARE(seen.parent == &window, !centred);
        QCOMPARE(seen.onTop, centred);
        if (centred) {
            const QPoint screenCentre =
                QGuiApplication::primaryScreen()->availableGeometry().center();
            QVERIFY2((seen.geometry.center() - screenCentre).manhattanLength() <= 2,
                     qPrintable(QStringLiteral("box at %1,%2 %3x%4")
                                    .arg(seen.geometry.x())
                                    .arg(seen.geometry.y())
                                    .arg(seen.geometry.width())
                                    .arg(seen.geometry.height())));
        }
    }

    // A box with a short text and a long title (the end of an export) is wide enough for the
    // window manager to show the whole title: the title in a bold title bar face, with room for
    // the window's icon and its three buttons.
    void wideEnoughForItsTitle_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("English") << "Export to OpenOffice Writer"
                                 << "Export finished successfully.";
        QTest::newRow("Russian") << "Экспорт в OpenOffice Writer"
                                 << "Экспорт завершен успешно.";
        QTest::newRow("short title") << "Quadrell"
                                     << "A text of some length, to give the box its size";
    }
    void wideEnoughForItsTitle() {
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFont bold = QApplication::font("QMdiSubWindowTitleBar");
        bold.setBold(true);
        const QFontMetrics fm(bold);
        const int titleBar = fm.horizontalAdvance(title) + 5 * fm.height();
        Seen seen;
        answerNextBox(&seen);
        qd::msgBoxText(text, qd::MsgIcon::Information, qd::MsgButtons::Ok, title);
        QVERIFY(seen.shown);
        QCOMPARE(seen.title, title);
        QVERIFY2(seen.geometry.width() >= titleBar,
                 qPrintable(QStringLiteral("%1 < %2").arg(seen.geometry.width()).arg(titleBar)));
    }
};

// A title is one line whatever its text holds: table texts that end in CR LF (with another
// added by the caller) never show box glyphs, in a message box or an input box.
void TestMsgBox::titlesHoldNoControlCharacters_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");
    QTest::newRow("CR LF twice") << "Отменить ввод пароля?\r\n\r\n"
                                 << "Отменить ввод пароля?";
    QTest::newRow("inner break") << "Автоматическое\r\nобновление"
                                 << "Автоматическое обновление";
    QTest::newRow("tab") << "a\tb"
                         << "a b";
}
void TestMsgBox::titlesHoldNoControlCharacters() {
    QFETCH(QString, title);
    QFETCH(QString, shown);
    Seen seen;
    answerNextBox(&seen);
    qd::msgBoxText(QStringLiteral("text"), qd::MsgIcon::Question, qd::MsgButtons::YesNo, title);
    QVERIFY(seen.shown);
    QCOMPARE(seen.title, shown);
    QTimer::singleShot(0, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("x y"));
            dialog->reject();
        }
    });
    qd::InputRequest request;
    request.title = QStringLiteral("x\r\ny\r\n");
    request.prompt = QStringLiteral("p");
    QVERIFY(!qd::inputBoxText(request));
}

QTEST_MAIN(TestMsgBox)
#include "tst_msgbox.moc"
