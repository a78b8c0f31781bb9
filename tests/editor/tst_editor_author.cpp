// What an author meets in the editor's main window: menu pictures, texts after a language
// switch, long question lists, the points boxes, empty tests and labels that must fit.
#include "common/mdlLanguage.h"
#include "support/editor_window.h"
#include "support/english_home.h"

#include "editor/main/RichFormatBox.h"
#include "editor/main/editor_icons.h"
#include "editor/main/editor_rules.h"
#include "editor/main/frmFormatText.h"
#include "platform/richtext/richtext.h"
#include "support/recording_desktop.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

#include <algorithm>

using editortest::Editor;
using qd::editor::Picture;

namespace {

// One size and one pixel format for both sides, so that comparing two images compares their pixels
// and not how they are stored.
QImage iconImage(const QIcon &icon) {
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The size a widget's text needs and where it stands in the widget; an empty rectangle when the
// widget shows no text.
QRect textRect(QWidget *w) {
    // Places the needed size inside the widget by its alignment, then lets the rectangle grow to
    // the right and downwards by what doesn't fit. A text of 120x16 in a widget of 100x20 is first
    // placed 100 wide at the left edge and then widened by 20, so it sticks out and the caller
    // sees it as cut.
    const auto aligned = [w](QSize need, Qt::Alignment alignment) {
        return QStyle::alignedRect(w->layoutDirection(), alignment, need.boundedTo(w->size()),
                                   w->rect())
            .adjusted(0, 0, std::max(0, need.width() - w->width()),
                      std::max(0, need.height() - w->height()));
    };
    if (auto *l = qobject_cast<QLabel *>(w)) {
        // A label with a pixmap has no text to be cut.
        if (l->text().isEmpty() || !l->pixmap().isNull())
            return {};
        if (!l->wordWrap())
            return aligned(l->sizeHint(), l->alignment());
        // A wrapped text needs its height, and its longest word on one line.
        int word = 0;
        // Wrapping breaks only between words, so a word wider than the label would be cut however
        // high the label is.
        for (const QString &part : l->text().split(QRegularExpression(QStringLiteral("\\s+"))))
            word = std::max(word, l->fontMetrics().horizontalAdvance(part));
        const int frame = l->width() - l->contentsRect().width();
        // Despite its name this is a width: that of the widest line once the text is wrapped. The
        // rectangle is about a million pixels high, so height never limits the measurement.
        const int lines =
            l->fontMetrics()
                .boundingRect(QRect(0, 0, l->contentsRect().width(), 1 << 20),
                              Qt::TextWordWrap | Qt::Alignment(l->alignment()), l->text())
                .width();
        // The label's margin lies inside its contents rectangle and is not part of frame, so it is
        // added for both sides.
        return aligned(
            QSize(std::max(word, lines) + frame + 2 * l->margin(), l->heightForWidth(l->width())),
            l->alignment());
    }
    if (auto *p = qobject_cast<QPushButton *>(w)) {
        // A push button's hint has a floor; what counts is its text with the button's margins.
        if (p->text().isEmpty())
            return {};
        const int margins = p->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, p) +
                            2 * p->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, p);
        // The ampersand marks the shortcut letter and isn't drawn, so it must not be measured.
        QString text = p->text();
        text.remove(u'&');
        return aligned(
            QSize(p->fontMetrics().horizontalAdvance(text) + margins, p->fontMetrics().height()),
            Qt::AlignCenter);
    }
    if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w)) {
        // Both classes derive from QAbstractButton. Their size hint includes the box or circle
        // beside the text.
        auto *b = static_cast<QAbstractButton *>(w);
        if (b->text().isEmpty())
            return {};
        return aligned(b->sizeHint(), Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (auto *g = qobject_cast<QGroupBox *>(w)) {
        if (g->title().isEmpty())
            return {};
        // The style decides where a group box's title stands, so it is asked for the label's
        // rectangle. The option is filled by hand because QGroupBox keeps its own function for
        // that protected.
        QStyleOptionGroupBox opt;
        opt.initFrom(g);
        opt.text = g->title();
        opt.lineWidth = 1;
        opt.textAlignment = Qt::Alignment(g->alignment());
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        if (g->isFlat())
            opt.features |= QStyleOptionFrame::Flat;
        return g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
    }
    // Other kinds of widget count as having no text, and cutTexts passes over them.
    return {};
}

// Texts of the window that are not shown whole: cut by their own widget, or by a parent that
// does not show all of it; and tool bars that hide buttons behind their extension button.
QStringList cutTexts(QWidget *window, const QString &where) {
    QStringList out;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // Visibility is asked relative to the window, so panes on hidden pages are left out even
        // though their widgets exist.
        if (!w->isVisibleTo(window))
            continue;
        if (auto *bar = qobject_cast<QToolBar *>(w)) {
            // Qt gives this name to the button that it shows at the end of a tool bar when some
            // actions don't fit.
            auto *more = bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
            const QString name = QStringLiteral("%1: tool bar %2 in %3")
                                     .arg(where, bar->objectName(),
                                          bar->parentWidget()->parentWidget()->objectName());
            if (more && more->isVisibleTo(window))
                out << QStringLiteral("%1 hides buttons, %2 px wide").arg(name).arg(bar->width());
            // A bar may show all its buttons and still reach beyond a parent. The first parent
            // that cuts it is reported, and the climb ends there, so a bar gives at most one such
            // line.
            for (QWidget *p = bar->parentWidget(); p && p != window; p = p->parentWidget()) {
                if (!p->rect().contains(QRect(bar->mapTo(p, QPoint()), bar->size()))) {
                    out << QStringLiteral("%1 clipped by %2").arg(name, p->objectName());
                    break;
                }
            }
            continue;
        }
        // The contents of these boxes can be longer than the box, so only the box's own rectangle
        // is compared with its parents.
        if (qobject_cast<QComboBox *>(w) || qobject_cast<QLineEdit *>(w)) {
            // A box shows its text only where its parents show it.
            for (QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
                if (!p->rect().contains(QRect(w->mapTo(p, QPoint()), w->size()))) {
                    out << QStringLiteral("%1: box %2 clipped by %3")
                               .arg(where, w->objectName(), p->objectName());
                    break;
                }
            }
            continue;
        }
        const QRect need = textRect(w);
        if (need.isEmpty())
            continue;
        // Reading the property works for labels and buttons alike. A group box has a title
        // instead.
        QString text = w->property("text").toString();
        if (auto *g = qobject_cast<QGroupBox *>(w))
            text = g->title();
        const QString name = QStringLiteral("%1: %2 \"%3\"").arg(where, w->objectName(), text);
        if (!w->rect().contains(need)) {
            // The right and bottom of a QRect are its last pixels, so one is added to get a size:
            // a text from 0 to 119 needs 120.
            out << QStringLiteral("%1 needs %2x%3, has %4x%5")
                       .arg(name)
                       .arg(need.right() + 1)
                       .arg(need.bottom() + 1)
                       .arg(w->width())
                       .arg(w->height());
            continue;
        }
        // Only the text's rectangle is followed upwards, so a parent may cut off an empty part of
        // the widget. The window itself is checked too before the climb ends.
        for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
            const QRect inParent(w->mapTo(p, need.topLeft()), need.size());
            if (!p->rect().contains(inParent)) {
                out << QStringLiteral("%1 clipped by %2").arg(name, p->objectName());
                break;
            }
            if (p == window)
                break;
        }
    }
    return out;
}

} // namespace

// Each test builds its own Editor and drives it through its widgets and commands. Answers to
// message boxes, input boxes and file dialogs are queued before the command that asks for them.
class tst_EditorAuthor : public QObject {
    Q_OBJECT
private slots:
    void init() {
        // The open test belongs to the program and outlives each Editor, so it is emptied here;
        // otherwise a test would start with the questions of the one before.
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
            // Checked first because a missing icon gives a null image, and two null images would
            // compare as equal.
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
        // A line break within the text becomes one blank, though it is two characters, and the tab
        // at the end goes: "One\r\nTwo\t" is shown as "One Two".
        QTest::newRow("break inside") << "One\r\nTwo\t"
                                      << "One Two";
    }
    void titlesWithoutControlCharacters() {
        QFETCH(QString, title);
        QFETCH(QString, shown);
        qd::ScriptedPrompter prompter;
        // Message boxes and input boxes take their titles by separate ways, so the same title is
        // sent through both, and the prompter keeps what each would have shown.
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
        // An empty optional is a cancelled input box. With the Yes and the file name queued after
        // it, saving must still succeed.
        e.prompter.inputs << std::nullopt;
        e.prompter.answers << qd::MsgResult::Yes;
        e.dialogs.answers << dir.filePath(QStringLiteral("t.tst"));
        QVERIFY(e->SaveCommand());
        // Without at least one message the loop below would check nothing and pass.
        QVERIFY(!e.prompter.messages.isEmpty());
        for (const qd::MsgRequest &m : e.prompter.messages)
            for (QChar c : m.title)
                QVERIFY2(c.category() != QChar::Other_Control, qPrintable(m.title));
    }

    // Numbers up to 2000 and the marks' headers fit their columns, and the list its pane.
    void questionNumbersFit() {
        Editor e;
        e.newTest();
        // Counting up to a total makes the result independent of how many questions a new test
        // starts with.
        while (e->lvwQ->topLevelItemCount() < 105)
            e->AddQuestionOfType(1);
        QCOMPARE(e->lvwQ->topLevelItemCount(), 105);
        const QFontMetrics fm(e->lvwQ->font());
        QTreeWidgetItem *last = e->lvwQ->topLevelItem(104);
        QCOMPARE(last->text(0), QStringLiteral("105"));
        // A list with no icon size set returns an invalid one; 16 pixels are then assumed.
        const int iconSide = e->lvwQ->iconSize().isValid() ? e->lvwQ->iconSize().width() : 16;
        // The list holds only 105 questions, so the room for four digits is worked out from the
        // font: the icon, the text "2000" and 8 pixels. If the icon is 16 wide and the text 28,
        // the column needs 52.
        QVERIFY2(e->lvwQ->columnWidth(0) >=
                     iconSide + fm.horizontalAdvance(QStringLiteral("2000")) + 8,
                 qPrintable(QString::number(e->lvwQ->columnWidth(0))));
        // The marks' headers are pictures named by their tooltips, so their columns stay as
        // narrow as a "+" and the pane leaves the window to the editing area.
        QTreeWidgetItem *header = e->lvwQ->headerItem();
        // Each pair is a column and the number of the text that its tooltip must show. The width
        // is compared with what the header itself asks for, so the picture isn't cut.
        for (const auto &[column, id] : {std::pair(1, 544), std::pair(2, 229)}) {
            QVERIFY(!header->icon(column).isNull());
            QCOMPARE(header->toolTip(column), mdlLanguage::GetLangString(id).trimmed());
            QVERIFY2(e->lvwQ->columnWidth(column) >= e->lvwQ->header()->sectionSizeHint(column),
                     qPrintable(QString::number(column)));
        }
        e->resize(qd::editor::MinWindowWidth, qd::editor::MinWindowHeight);
        // A resize may take effect only after events have been handled, so the test waits for the
        // width before it measures the panes.
        QTRY_COMPARE(e->width(), qd::editor::MinWindowWidth);
        QVERIFY2(e->Frame6->width() < e->width() / 4,
                 qPrintable(QString::number(e->Frame6->width())));
        // The three columns together must fit the visible part of the list; otherwise it would
        // have to scroll sideways.
        int columns = 0;
        for (int column = 0; column < 3; ++column)
            columns += e->lvwQ->columnWidth(column);
        QVERIFY2(
            e->lvwQ->viewport()->width() >= columns,
            qPrintable(QStringLiteral("%1 < %2").arg(e->lvwQ->viewport()->width()).arg(columns)));
        QVERIFY(e->lvwQ->geometry().right() < e->Frame6->width());
        // The pane must end before the editing area begins, so the two don't overlap at the
        // smallest width.
        QVERIFY(e->Frame6->geometry().right() < e->tbs2Body->geometry().left());
    }

    // Every text of the panes is shown whole and no tool bar hides a button, with each question
    // type's answer editors, the tip, the theory part and the batch panel, at the window's
    // first size and its smallest, in both languages.
    void textsFit_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        for (const char *language : {"Russian", "English"}) {
            // An invalid size stands for "leave the window as it opens"; textsFit resizes only
            // when the size is valid.
            QTest::addRow("%s, first size", language) << language << QSize();
            QTest::addRow("%s, smallest size", language)
                << language << QSize(qd::editor::MinWindowWidth, qd::editor::MinWindowHeight);
        }
    }
    void textsFit() {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        // Declared before the Editor, so it is destroyed after it and the home exists for as long
        // as the window does.
        qdtest::EnglishHome home;
        QVERIFY(home.ready());
        Editor e;
        if (language == u"English") {
            // The place of English in the menu isn't assumed: if the first entry isn't English,
            // the second is taken.
            const int english = e->mnuLanguage[0]->data().toString() == u"English" ? 0 : 1;
            e->ChooseLanguage(english);
            QCOMPARE(mdlLanguage::g_Language.toLower(), QStringLiteral("english"));
        }
        e.newTest();
        if (size.isValid()) {
            e->resize(size);
            QTRY_COMPARE(e->size(), size);
        }
        QStringList cut;
        // Layouts are recalculated when events are handled, so these are processed before
        // measuring. The findings are only collected, so that one run reports the cut texts of
        // every state instead of stopping at the first.
        const auto look = [&](const QString &where) {
            QCoreApplication::processEvents();
            cut << cutTexts(e.window.get(), where);
        };
        for (int type = 0; type < 5; ++type)
            e->AddQuestionOfType(type);
        const int questions = e->lvwQ->topLevelItemCount();
        // Questions are numbered from 1, and the five just added are the last ones: with six in
        // the list, numbers 2 to 6 are shown.
        for (int n = questions - 4; n <= questions; ++n) {
            e->selectQuestions({n});
            // The handler is called directly, as a click on the list would do, so that the panes
            // show the selected question.
            e->lvwQ_Click();
            look(QStringLiteral("type %1").arg(e->GetTypeQuest(n)));
        }
        // The zero-points warning, then a tip dearer than the points (its warning) and a theory
        // part on the same question.
        e->txtPoint->setFocus();
        // With the old number selected, the typed one replaces it instead of being added to it.
        e->txtPoint->selectAll();
        QTest::keyClicks(e->txtPoint, QStringLiteral("0"));
        // The warning has to be showing before the look, since a hidden label isn't measured.
        QVERIFY(e->lblPoint->isVisibleTo(e->Frame1));
        look(QStringLiteral("no points"));
        e->AddTipCommand();
        e->txtTipPoint->setFocus();
        e->txtTipPoint->selectAll();
        // The question is worth 0 at this point, so a tip of 5 costs more than it and brings up
        // the tip's own warning.
        QTest::keyClicks(e->txtTipPoint, QStringLiteral("5"));
        QVERIFY(e->Label13->isVisibleTo(e->Frame7));
        look(QStringLiteral("tip"));
        e->AddInstructionCommand();
        look(QStringLiteral("theory"));
        // Two selected questions open the batch panel; a single one does so only through
        // ChangeTypeCommand, which comes next.
        e->selectQuestions({1, 2});
        e->lvwQ_Click();
        QVERIFY(e->frmSelect->isVisibleTo(e.window.get()));
        look(QStringLiteral("batch"));
        // The type change of one question opens the panel with its hint.
        e->selectQuestions({1});
        e->lvwQ_Click();
        e->ChangeTypeCommand();
        QVERIFY(e->Label19->isVisibleTo(e->frmSelect));
        look(QStringLiteral("type change"));
        cut.removeDuplicates();
        // Each cut text is written to the log, since the failure message below gives only their
        // number.
        for (const QString &line : std::as_const(cut))
            qWarning().noquote() << line;
        QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("%1 texts cut").arg(cut.size())));
    }

    // Points that are stored as 0 are warned about while typing, and the warning fits.
    void zeroPointsWarning_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("warned");
        // Points are stored with one decimal, so 0,04 becomes 0 and is warned about, while 0,05 is
        // rounded up to 0,1 and isn't. Comma and point are both accepted.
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
        // The box keeps the focus, so the warning must come from the typing itself and not from
        // storing the value on leaving.
        QTest::keyClicks(e->txtPoint, typed);
        QCOMPARE(e->lblPoint->isVisibleTo(e->Frame1), warned);
        // Checked in the rows without a warning as well: the label's room doesn't depend on its
        // being shown.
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
        // Only the first number, the lower end, becomes 0. The step at the end is written the same
        // way, 0,1, and must stay.
        QTest::newRow("Russian") << "от 0,1 до 100 кратно 0,1"
                                 << "от 0 до 100 кратно 0,1";
        QTest::newRow("English") << "from 0.1 to 100 in steps of 0.1"
                                 << "from 0 to 100 in steps of 0.1";
        // A text with no number in it comes back unchanged.
        QTest::newRow("no number") << "any"
                                   << "any";
    }
    void tipRangeFromZero() {
        QFETCH(QString, range);
        QFETCH(QString, fromZero);
        QCOMPARE(qd::editor::rangeFromZero(range), fromZero);
    }

    // A tip may cost nothing: the batch panel's tip range starts at 0 in every language, and the
    // ranges write their decimals as the boxes beside them do (the machine's separator).
    void tipRangeStartsAtZero_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("points");
        QTest::addColumn<QString>("tip");
        // The rows cross both languages with both locales, to show that the words follow the
        // language and the separator follows the locale: Russian text under en_US reads "от 0.1".
        QTest::newRow("Russian, ru_RU") << "Russian"
                                        << "ru_RU"
                                        << "от 0,1 до 100 кратно 0,1"
                                        << "от 0 до 100 кратно 0,1";
        QTest::newRow("Russian, en_US") << "Russian"
                                        << "en_US"
                                        << "от 0.1 до 100 кратно 0.1"
                                        << "от 0 до 100 кратно 0.1";
        QTest::newRow("English, en_US") << "English"
                                        << "en_US"
                                        << "from 0.1 to 100 in steps of 0.1"
                                        << "from 0 to 100 in steps of 0.1";
        QTest::newRow("English, ru_RU") << "English"
                                        << "ru_RU"
                                        << "from 0,1 to 100 in steps of 0,1"
                                        << "from 0 to 100 in steps of 0,1";
    }
    void tipRangeStartsAtZero() {
        QFETCH(QString, language);
        QFETCH(QString, locale);
        QFETCH(QString, points);
        QFETCH(QString, tip);
        qdtest::EnglishHome home;
        QVERIFY(home.ready());
        // Set before the Editor is built, so that its captions are written with this locale's
        // separator from the start.
        QLocale::setDefault(QLocale(locale));
        // A failed check returns from the function at once. The guard puts the C locale back even
        // then, so the next test doesn't inherit this one.
        const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
        Editor e;
        if (language == u"English")
            e->ChooseLanguage(e->mnuLanguage[0]->data().toString() == u"English" ? 0 : 1);
        e.newTest();
        QCOMPARE(e->lblPointRange->text(), points);
        // Of the four ranges only the batch panel's tip range starts at 0; the tip range of a
        // single question is the same as that of the points.
        QCOMPARE(e->lblTipRange->text(), points);
        QCOMPARE(e->lblGSpointRange->text(), points);
        QCOMPARE(e->lblGStipRange->text(), tip);
        e->txtPoint->setFocus();
        e->txtPoint->selectAll();
        // A point is typed under both locales. Leaving the box rewrites the value with the
        // locale's own separator, so under ru_RU the box then shows 2,5.
        QTest::keyClicks(e->txtPoint, QStringLiteral("2.5"));
        e->txtTipPoint->setFocus(); // the points box stores on leaving
        QCOMPARE(e->txtPoint->text(), QStringLiteral("2") + QLocale().decimalPoint() + u'5');
    }

    // A language switch with a test open shows the test's own values in the new captions and
    // keeps the test's name in the window's title.
    void languageSwitchKeepsTheTestsValues() {
        qdtest::EnglishHome home;
        QVERIFY(home.ready());
        Editor e;
        e.newTest();
        while (e->lvwQ->topLevelItemCount() < 3)
            e->AddQuestionOfType(1);
        e->AddTipCommand();
        // The old texts are kept so that the checks after the switch can show both that the new
        // text is right and that it really changed.
        const QString russianTip = e->tbs2->tabText(1);
        const QString russianSum = e->lblCountTipPoint->text();
        const QString count = e->lblCount->text();
        QCOMPARE(count, QStringLiteral("3"));
        const QString title = qd::editor::openTest().title();
        QVERIFY(e->windowTitle().contains(title));
        const int english = e->mnuLanguage[0]->data().toString() == u"English" ? 0 : 1;
        e->ChooseLanguage(english);
        QCOMPARE(mdlLanguage::g_Language.toLower(), QStringLiteral("english"));
        // The test's name stands in square brackets in the window title, beside the program's text
        // 101 in the new language.
        QVERIFY2(e->windowTitle().contains(u'[' + title + u']'), qPrintable(e->windowTitle()));
        QVERIFY(e->windowTitle().contains(mdlLanguage::GetLangString(101)));
        QCOMPARE(e->lblCount->text(), count);
        QCOMPARE(e->lblQountAllQuest->text(),
                 QString::number(qd::editor::openTest().currentQuestion()));
        // The tab of the added tip must survive the switch: only its text changes.
        QCOMPARE(e->tbs2->count(), 2);
        QCOMPARE(e->tbs2->tabText(1), mdlLanguage::GetLangString(544).trimmed());
        QVERIFY(e->tbs2->tabText(1) != russianTip);
        // The expected sum is worked out again from the document, so an example value left over
        // from the caption file would be noticed.
        QCOMPARE(e->lblCountTipPoint->text(),
                 qd::editor::tipSumText(qd::editor::pointSums(qd::editor::openTest().document())));
        QVERIFY(e->lblCountTipPoint->text() != russianSum);
        // The text boxes' toolbars speak the new language too.
        QCOMPARE(e->rtbQ->btnBold->toolTip(), mdlLanguage::GetLangString(164));
        QCOMPARE(e->rtbTip->btnColor->toolTip(), mdlLanguage::GetLangString(170));
        QCOMPARE(e->rtbInstr->txtFontName->text(), mdlLanguage::GetLangString(171));
        // Only the beginning is compared, as the tooltip may go on after this text.
        QVERIFY(e->rtbInstr->btnFont->toolTip().startsWith(mdlLanguage::GetLangString(600)));
    }

    // The help item opens the program folder's help file with the desktop's program for it;
    // without the file it says so and opens nothing.
    void helpFile() {
        QTemporaryDir home;
        // The program folder is set to an empty temporary directory, so the help file is missing
        // at the first trigger.
        qputenv("QUADRELL_HOME", QFile::encodeName(home.path()));
        const auto restore = qScopeGuard([] { qunsetenv("QUADRELL_HOME"); });
        // Records the addresses passed to the desktop, so the test can tell what was opened.
        qd::RecordingDesktop desktop;
        Editor e;
        e->mnuHelp->trigger();
        QCOMPARE(desktop.opened.size(), 0);
        QCOMPARE(e.prompter.messages.size(), 1);
        QCOMPARE(e.prompter.messages[0].textId, 212);
        QCOMPARE(e.prompter.messages[0].titleId, 195);

        QFile help(home.filePath(QStringLiteral("help.chm")));
        // Opening for writing creates the file. It stays empty, because only its presence matters
        // here.
        QVERIFY(help.open(QIODevice::WriteOnly));
        help.close();
        e->mnuHelp->trigger();
        QCOMPARE(desktop.opened, QList<QUrl>{QUrl::fromLocalFile(help.fileName())});
        // Still the one message from the first trigger: with the file there, nothing is reported.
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
        // The first child is taken until none is left, so no position has to be kept while the
        // list shrinks. This changes the open document, which is then saved without questions.
        while (!questions.firstChild().isNull())
            questions.removeChild(questions.firstChild());
        e.prompter.inputs << QStringLiteral("pw");
        e.dialogs.answers << empty;
        QVERIFY(e->SaveCommand());
        // Cleared by hand, so that another new test can be started without first closing this one
        // through the editor.
        e->TestIsOpen = false;
        e.newTest();
        e->rtbQ->rtb1->setFocus();
        QTest::keyClicks(e->rtbQ->rtb1, QStringLiteral("Alpha"));
        // Puts the typed text into the document, so "Alpha" is in the test as well as in the box
        // when the other file is opened.
        e->commitEditors();
        e.prompter.answers << qd::MsgResult::No; // do not save the new test
        e.prompter.inputs << QStringLiteral("pw");
        QVERIFY(e->ClickOpenButton(empty));
        QCOMPARE(e->lvwQ->topLevelItemCount(), 0);
        // With no question to load, the boxes must be emptied explicitly; the typed text would
        // otherwise remain from the test before.
        QVERIFY(!e->rtbQ->rtb1->toPlainText().contains(QStringLiteral("Alpha")));
        QVERIFY(e->rtbView->document()->toPlainText().trimmed().isEmpty());
        QVERIFY(!e->Frame2->isEnabled());
        e->AddQuestionOfType(1);
        // The editing area is disabled while there are no questions, and the first one added must
        // enable it again.
        QVERIFY(e->Frame2->isEnabled());
    }

    // The batch formatting window is wide enough for its title bar to show the whole title, in
    // both languages (the window manager shortens a title that has no room).
    void batchWindowShowsItsWholeTitle_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("Russian") << "Russian";
        QTest::newRow("English") << "English";
    }
    void batchWindowShowsItsWholeTitle() {
        QFETCH(QString, language);
        qdtest::EnglishHome home;
        QVERIFY(home.ready());
        // No Editor is used here. The language is switched before the window is built, so the
        // window takes its title from the new language.
        QVERIFY(mdlLanguage::SwitchLanguage(language));
        editor::frmFormatText window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), mdlLanguage::GetLangString(350));
        // Bold letters are usually wider, so measuring with them leaves some reserve for title
        // bars that draw the title in bold.
        QFont bold = QApplication::font("QMdiSubWindowTitleBar");
        bold.setBold(true);
        const QFontMetrics fm(bold);
        // The window manager's icon and buttons can't be measured from here, so eight font heights
        // are kept free for them: 120 pixels for a font 15 high.
        QVERIFY2(window.width() >= fm.horizontalAdvance(window.windowTitle()) + 8 * fm.height(),
                 qPrintable(QString::number(window.width())));
    }
};

QTEST_MAIN(tst_EditorAuthor)
#include "tst_editor_author.moc"
