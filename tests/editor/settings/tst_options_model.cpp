// The settings dialog's rules without its window: what the load adds to a test, how stored
// values fill the controls, the rules that tie controls together, and what Accept writes.
#include "common/mdlLanguage.h"
#include "common/option_keys.h"
#include "common/testdoc.h"
#include "editor/settings/options_model.h"

#include <QtTest>

#include <functional>

using qd::editor::OptionsModel;
using Action = std::function<void(OptionsModel &)>;
using Values = QList<QPair<QString, QString>>;
// QTest can only hold a column type that the meta-type system knows, and std::function needs this
// declaration. It must stand at global scope and before the first addColumn<Action>. Values needs
// none, since Qt registers QList and QPair of known types by itself.
Q_DECLARE_METATYPE(Action)

namespace {

// Marker that testWith compares preset values against, so a preset can ask for a key to be
// deleted. A preset therefore cannot store this exact text as a value.
const QString kRemove = QStringLiteral("<remove>");

// The result is null when the test has no `options` element, which noOptions relies on. Otherwise
// it is a live handle into the document: addedKeys takes it before load() and sees the keys load()
// added through it afterwards.
qd::xml::Node optionsOf(const qd::xml::Document &doc) {
    return doc.documentElement().child(u"options");
}

// A new test with some keys set ("a/b" names a child) or removed.
qd::xml::Document testWith(const Values &preset) {
    qd::xml::Document doc;
    mdlCommonFunction::BuildNewTest(doc);
    qd::xml::Node o = optionsOf(doc);
    // Presets are applied in list order, each to the document the earlier ones left.
    for (const auto &[key, value] : preset) {
        const QStringList path = key.split(u'/');
        // Only a path of exactly two parts goes into a child element; a plain key is set directly
        // on `options`.
        qd::xml::Node parent = path.size() == 2 ? o.child(path[0]) : o;
        // A new test has no `margin` until load() adds it, so a preset such as "margin/t" has to
        // create the parent first. The parent then holds only that one child, and load() meets a
        // partly filled element.
        if (parent.isNull())
            parent = mdlCommonFunction::AddNode(o, path[0], QString());
        const QString name = path.last();
        if (value == kRemove)
            parent.removeChild(parent.child(name));
        else
            qd::testoptions::setValue(parent, name, value);
    }
    return doc;
}

// Follows the path down from `options`. A missing element gives "<missing>" instead of an empty
// string, so an expected "" passes only when the key exists and is empty.
QString stored(const qd::xml::Document &doc, const QString &key) {
    const QStringList path = key.split(u'/');
    qd::xml::Node n = optionsOf(doc);
    for (const QString &p : path)
        n = n.child(p);
    return n.isNull() ? QStringLiteral("<missing>") : n.text();
}

// Lists element children in document order and skips text nodes. Duplicates and order are kept, so
// comparing two lists also catches a key added twice or in the wrong place.
QStringList childNames(const qd::xml::Node &n) {
    QStringList names;
    for (qd::xml::Node c = n.firstChild(); c; c = c.nextSibling())
        if (c.isElement())
            names << c.nodeName();
    return names;
}

// The numbers and names here are what the rows count on: a fixed question count is capped at 10,
// "English" is library index 0, "Deutsch" is 1, and a stored library that is not found is appended
// as index 2.
OptionsModel::Environment env(int questions = 10) {
    OptionsModel::Environment e;
    e.questionCount = questions;
    e.libraries = {QStringLiteral("English"), QStringLiteral("Deutsch")};
    e.previewBackColour = 0xFFFFFF;
    return e;
}

// Both passwords differ, so Accept writes.
void passwords(OptionsModel &m) {
    // Only the edit password is set; the view password stays as loaded, which is empty for a new
    // test. Without this step accept() returns SamePasswords and writes nothing, so nearly every
    // action starts with it. Its signature matches Action, so a row can also pass it directly.
    m.s.txtPass = QStringLiteral("edit");
}

} // namespace

// Each case builds its own document and its own model, so no state passes between rows. A case
// loads the document, changes the model as the window would, calls accept() and reads the keys
// back from the document. Changes go in two ways: assigning to m.s sets a control's raw state,
// while the setters, type..., leave... and password... calls also apply the rules that tie
// controls together.
class TestOptionsModel : public QObject {
    Q_OBJECT

private slots:
    // The keys a new test and an imported one gain when the dialog opens, and their order.
    void addedKeys_data() {
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<QStringList>("gained");
        // The order matters, because addedKeys compares the list with the children as they stand
        // in the document.
        const QStringList added = {"back_colour",       "highlight_colour", "disable_tip",
                                   "rename_tip",        "margin",           "rename_teory",
                                   "compl_num_type",    "compl_button_ud",  "pass_view",
                                   "compl_button_link", "order_num_type",   "order_button_ud",
                                   "order_button_link"};
        QTest::newRow("new test") << QStringList{} << added;
        QStringList imported = added;
        const QStringList between = {"dis_butt_prev", "dis_butt_next", "fullscreen", "lingvo",
                                     "show_answer"};
        // The index grows with i, so the five names keep their own order and land between
        // highlight_colour and disable_tip: back_colour, highlight_colour, dis_butt_prev,
        // dis_butt_next, fullscreen, lingvo, show_answer, disable_tip.
        for (int i = 0; i < between.size(); ++i)
            imported.insert(2 + i, between[i]);
        // Looked up by name because the five inserts above have moved disable_tip from index 2 to
        // index 7.
        imported.insert(imported.indexOf("disable_tip") + 1, "allow_print_button");
        QTest::newRow("imported test")
            << QStringList{"dis_butt_prev", "dis_butt_next", "fullscreen",
                           "lingvo",        "show_answer",   "allow_print_button"}
            << imported;
    }
    void addedKeys() {
        QFETCH(QStringList, removed);
        QFETCH(QStringList, gained);
        qd::xml::Document doc;
        mdlCommonFunction::BuildNewTest(doc);
        qd::xml::Node o = optionsOf(doc);
        for (const QString &k : removed)
            o.removeChild(o.child(k));
        // Taken after the removals, so it is the exact state load() starts from.
        const QStringList before = childNames(o);
        OptionsModel m;
        m.load(doc, env());
        // Opening alone adds them (a Cancel keeps them).
        const QStringList after = childNames(o);
        // The keys that were there must stay first and in their old order; whatever load() adds is
        // appended behind them.
        QCOMPARE(after.mid(0, before.size()), before);
        QCOMPARE(after.mid(before.size()), gained);
        // `margin` is the one added key with children of its own; the model's margin indexes
        // follow this order, 0 being l and 1 being r.
        QCOMPARE(childNames(o.child(u"margin")), (QStringList{"l", "r", "t", "b"}));
        QCOMPARE(stored(doc, "margin/b"), QStringLiteral("10"));
        QCOMPARE(stored(doc, "order_button_ud"), QStringLiteral("1"));
        QCOMPARE(stored(doc, "order_button_link"), QStringLiteral("1"));
        // Opening twice adds nothing more.
        m.load(doc, env());
        QCOMPARE(childNames(o), after);
    }

    // Stored values, the author's changes, and what Accept writes.
    void acceptWrites_data() {
        // `expected` names only the keys a row cares about; other keys are not checked. An action
        // may hold its own checks on the loaded state before it changes anything.
        QTest::addColumn<Values>("preset");
        QTest::addColumn<Action>("action");
        QTest::addColumn<Values>("expected");

        // An untouched dialog still writes its defaults. -2147483643 is 0x80000005 read as a
        // signed 32-bit number, the Windows system colour for a window background, and -1 in
        // highlight_colour means no highlight.
        QTest::newRow("untouched new test") << Values{} << Action(passwords)
                                            << Values{{"time_limit", "0"},
                                                      {"type_limit", "0"},
                                                      {"randomquest", "0"},
                                                      {"fixedcountquest", "0"},
                                                      {"back_colour", "-2147483643"},
                                                      {"highlight_colour", "-1"},
                                                      {"margin/l", "10"},
                                                      {"lingvo", ""},
                                                      {"compl_num_type", "0"},
                                                      {"order_button_ud", "1"},
                                                      {"mirror/path", ""}};
        // Unticking also resets type_limit, so the stored 1 does not outlive the limit it belonged
        // to.
        QTest::newRow("time limit unticked writes 0")
            << Values{{"time_limit", "30"}, {"type_limit", "1"}} << Action([](OptionsModel &m) {
                   passwords(m);
                   QVERIFY(m.s.chkTimeLimit);
                   m.setTimeLimit(false);
               })
            << Values{{"time_limit", "0"}, {"type_limit", "0"}};
        QTest::newRow("time limit ticked from 0 shows 2")
            << Values{} << Action([](OptionsModel &m) {
                   passwords(m);
                   m.setTimeLimit(true);
                   QCOMPARE(m.s.txtTimeLimit, 2);
               })
            << Values{{"time_limit", "2"}};
        // 300 is held to the upper bound of 255. type_limit is the plain index of the combo box,
        // here 1.
        QTest::newRow("time limit typed 300 leaves 255, stop and score")
            << Values{} << Action([](OptionsModel &m) {
                   passwords(m);
                   m.setTimeLimit(true);
                   m.typeTimeLimit(300);
                   m.s.cmbTimeLimit = 1;
               })
            << Values{{"time_limit", "255"}, {"type_limit", "1"}};
        // An index outside the list leaves the combo box without a selection, and that -1 is
        // written back in place of the stored 5. The time limit itself is not affected.
        QTest::newRow("type_limit 5 selects nothing, writes -1")
            << Values{{"type_limit", "5"}, {"time_limit", "10"}} << Action([](OptionsModel &m) {
                   passwords(m);
                   QCOMPARE(m.s.cmbTimeLimit, -1);
               })
            << Values{{"type_limit", "-1"}, {"time_limit", "10"}};
        // Ticking starts the count at 2; typing 50 is cut to the 10 questions that env() reports.
        QTest::newRow("fixed count ticked shows 2, typed 50 leaves the question count")
            << Values{} << Action([](OptionsModel &m) {
                   passwords(m);
                   m.setHardQuest(true);
                   QCOMPARE(m.s.txtHardQuest, 2);
                   m.typeHardQuest(50);
               })
            << Values{{"fixedcountquest", "10"}};
        QTest::newRow("fixed count unticked writes 0")
            << Values{{"fixedcountquest", "7"}} << Action([](OptionsModel &m) {
                   passwords(m);
                   QVERIFY(m.s.chkHardQuest);
                   QCOMPARE(m.s.txtHardQuest, 7);
                   m.setHardQuest(false);
               })
            << Values{{"fixedcountquest", "0"}};
        // The system colour counts as "no colour chosen", so the box opens unticked. While it is
        // unticked the value put into pctBackColor is ignored and the system colour is written
        // again.
        QTest::newRow("back_colour system window opens unticked and stays")
            << Values{{"back_colour", "-2147483643"}} << Action([](OptionsModel &m) {
                   passwords(m);
                   QVERIFY(!m.s.chkBackColour);
                   m.s.pctBackColor = 255;
               })
            << Values{{"back_colour", "-2147483643"}};
        // Colours are stored as decimal text: 0x00C0FF is 192 * 256 + 255 = 49407, and 0xFF0000 is
        // 255 * 65536 = 16711680.
        QTest::newRow("colours chosen") << Values{} << Action([](OptionsModel &m) {
            passwords(m);
            m.setBackColour(true, 0x00C0FF);
            m.setHighLight(true, 0xFF0000);
        }) << Values{{"back_colour", "49407"}, {"highlight_colour", "16711680"}};
        // A colour of -1 stands for a cancelled colour dialog. It unticks the box even though the
        // call asked for true, and the earlier colour 255 is lost in favour of -1.
        QTest::newRow("colour dialog cancelled unticks")
            << Values{{"highlight_colour", "255"}} << Action([](OptionsModel &m) {
                   passwords(m);
                   QVERIFY(m.s.chkHighLight);
                   QCOMPARE(m.s.pctHighLight, 255);
                   m.setHighLight(true, -1);
                   QVERIFY(!m.s.chkHighLight);
               })
            << Values{{"highlight_colour", "-1"}};
        // The match ignores case, and Accept writes the library's own spelling, so "ENGLISH"
        // becomes "English". No extra entry is added to the two libraries.
        QTest::newRow("lingvo in another case selects the library")
            << Values{{"lingvo", "ENGLISH"}} << Action([](OptionsModel &m) {
                   passwords(m);
                   QVERIFY(m.s.chkLingvo);
                   QCOMPARE(m.s.cmbLangIndex, 0);
                   QCOMPARE(m.s.cmbLang.size(), 2);
               })
            << Values{{"lingvo", "English"}};
        // The unknown name becomes a third entry, shown with a note from text 5304. Accept has to
        // write the bare name, not the entry's text, or the note would end up in the test.
        QTest::newRow("lingvo not found keeps the stored name")
            << Values{{"lingvo", "Klingon"}} << Action([](OptionsModel &m) {
                   passwords(m);
                   QCOMPARE(m.s.cmbLang.size(), 3);
                   QCOMPARE(m.s.cmbLangIndex, 2);
                   QCOMPARE(m.s.cmbLang[2],
                            QStringLiteral("Klingon ") + mdlLanguage::GetLangString(5304));
               })
            << Values{{"lingvo", "Klingon"}};
        QTest::newRow("lingvo not found, another library chosen")
            << Values{{"lingvo", "Klingon"}} << Action([](OptionsModel &m) {
                   passwords(m);
                   m.s.cmbLangIndex = 1;
               })
            << Values{{"lingvo", "Deutsch"}};
        QTest::newRow("lingvo unticked")
            << Values{{"lingvo", "English"}} << Action([](OptionsModel &m) {
                   passwords(m);
                   m.setLingvo(false);
               })
            << Values{{"lingvo", ""}};
        // Ticking alone does not pick a library, so there is no name to write and the key stays
        // empty.
        QTest::newRow("lingvo ticked without a choice forces none")
            << Values{} << Action([](OptionsModel &m) {
                   passwords(m);
                   m.setLingvo(true);
               })
            << Values{{"lingvo", ""}};
        // Unlike type_limit, a number out of range or a non-number falls back to the first entry,
        // so 0 is what gets written.
        QTest::newRow("compl_num_type 7 shows the first, writes 0")
            << Values{{"compl_num_type", "7"}, {"order_num_type", "x"}}
            << Action([](OptionsModel &m) {
                   passwords(m);
                   QCOMPARE(m.s.cmbCompl, 0);
                   QCOMPARE(m.s.cmbOrder, 0);
               })
            << Values{{"compl_num_type", "0"}, {"order_num_type", "0"}};
        QTest::newRow("compl_num_type 2 kept")
            << Values{{"compl_num_type", "2"}} << Action(passwords)
            << Values{{"compl_num_type", "2"}};
        // 150 is accepted while typing and only raises the warning; leaving the field puts 10 back
        // and clears it. 0 is a valid margin and stays. The preset creates `margin` with t alone,
        // so b = 10 shows that load() fills in the missing sides and leaves the stored 25.
        QTest::newRow("margin 150 warns, leaving sets 10")
            << Values{{"allow_print_button", "1"}, {"margin/t", "25"}}
            << Action([](OptionsModel &m) {
                   passwords(m);
                   QVERIFY(m.view().marginsShown);
                   m.typeMargin(0, 150);
                   QVERIFY(m.s.marginWarning);
                   m.leaveMargin(0);
                   QVERIFY(!m.s.marginWarning);
                   m.typeMargin(1, 0);
               })
            << Values{{"margin/l", "10"},
                      {"margin/r", "0"},
                      {"margin/t", "25"},
                      {"margin/b", "10"},
                      {"allow_print_button", "1"}};
        // Blanks around a name are stored as typed. An answer made only of blanks counts as no
        // answer, so the second call leaves the first name in place.
        QTest::newRow("author with blanks kept, blank answer keeps it")
            << Values{} << Action([](OptionsModel &m) {
                   passwords(m);
                   m.enterAuthor(QStringLiteral("  Иванов И. И.  "));
                   m.enterAuthor(QStringLiteral("   "));
               })
            << Values{{"author", "  Иванов И. И.  "}};
        QTest::newRow("no author stays empty")
            << Values{} << Action(passwords) << Values{{"author", ""}};
        // With no lock stored, ticking the box selects the first option, which writes
        // dis_butt_prev. Option 1 stands for dis_butt_next, as the next row shows.
        QTest::newRow("previous-answer lock") << Values{} << Action([](OptionsModel &m) {
            passwords(m);
            m.setLimitButton(true);
        }) << Values{{"dis_butt_prev", "1"}, {"dis_butt_next", "0"}};
        QTest::newRow("strict order")
            << Values{{"dis_butt_next", "1"}} << Action([](OptionsModel &m) {
                   passwords(m);
                   QVERIFY(m.s.chkLimitButton);
                   QCOMPARE(m.s.optDisableButton, 1);
               })
            << Values{{"dis_butt_prev", "0"}, {"dis_butt_next", "1"}};
        // The box decides whether anything is written, the option only which key gets the 1. The
        // selected option survives the untick, yet both keys become 0.
        QTest::newRow("limit unticked keeps the option but writes neither")
            << Values{{"dis_butt_next", "1"}} << Action([](OptionsModel &m) {
                   passwords(m);
                   m.setLimitButton(false);
                   QCOMPARE(m.s.optDisableButton, 1);
               })
            << Values{{"dis_butt_prev", "0"}, {"dis_butt_next", "0"}};
        // The link flag depends on the buttons flag: unticking the buttons disables the link
        // control, switches the description from text 387 to 386, and makes both keys 0.
        QTest::newRow("unticking matching buttons unticks the handle lock")
            << Values{{"compl_button_ud", "1"}, {"compl_button_link", "1"}}
            << Action([](OptionsModel &m) {
                   passwords(m);
                   QVERIFY(m.s.chkComplLink);
                   QCOMPARE(m.view().complDescId, 387);
                   m.setComplButtonUD(false);
                   QCOMPARE(m.view().complDescId, 386);
                   QVERIFY(!m.view().complLinkEnabled);
               })
            << Values{{"compl_button_ud", "0"}, {"compl_button_link", "0"}};
        // The same dependency applies on load: a stored link flag without its buttons flag is
        // dropped, so Accept turns the stored 1 into 0.
        QTest::newRow("handle lock without buttons is not loaded")
            << Values{{"order_button_ud", "0"}, {"order_button_link", "1"}} << Action(passwords)
            << Values{{"order_button_ud", "0"}, {"order_button_link", "0"}};
        // Ticking fills the box with the default tab name. The tip tab's default is then replaced,
        // while the theory tab's default is left and stored as it stands.
        QTest::newRow("renamed tabs") << Values{} << Action([](OptionsModel &m) {
            passwords(m);
            m.setRenameTip(true);
            QCOMPARE(m.s.txtRenameTip, QStringLiteral("Подсказка"));
            m.s.txtRenameTip = QStringLiteral("Hint");
            m.setRenameTeory(true);
            QCOMPARE(m.s.txtRenameTeory, QStringLiteral("Теоретическая часть"));
        }) << Values{{"rename_tip", "Hint"}, {"rename_teory", "Теоретическая часть"}};
        // The warning does not block Accept: the result is still Written, and the empty name
        // replaces "Hint".
        QTest::newRow("renamed tab emptied warns and writes nothing")
            << Values{{"rename_tip", "Hint"}} << Action([](OptionsModel &m) {
                   passwords(m);
                   QVERIFY(m.s.chkRenameTip);
                   m.s.txtRenameTip.clear();
                   QCOMPARE(m.view().renameTipWarningId, 545);
               })
            << Values{{"rename_tip", ""}};
        // Most flags are independent and can be assigned directly; the print button goes through
        // its setter.
        QTest::newRow("flags") << Values{} << Action([](OptionsModel &m) {
            passwords(m);
            m.s.chkRandomQuestions = m.s.chkRandomAnswers = m.s.chkAddButtonPrevios = true;
            m.s.chkDropQuest = m.s.chkFullScreen = m.s.chkShowAnswer = true;
            m.s.chkWaitOnResult = m.s.chkDisableStandartResult = true;
            m.s.chkDisableTip = true;
            m.setAddPrintButton(true);
        }) << Values{{"randomquest", "1"},       {"randomansw", "1"},    {"button_previos", "1"},
                     {"can_drop_test", "1"},     {"fullscreen", "1"},    {"show_answer", "1"},
                     {"waitonresult", "1"},      {"dis_st_result", "1"}, {"disable_tip", "1"},
                     {"allow_print_button", "1"}};
        // The tick follows the text: a stored description ticks the box, and an empty one from the
        // editor unticks it.
        QTest::newRow("description kept only while ticked")
            << Values{{"description", "{\\rtf1 old}"}} << Action([](OptionsModel &m) {
                   passwords(m);
                   QVERIFY(m.s.chkBeforeTest);
                   m.setDescription(QString());
                   QVERIFY(!m.s.chkBeforeTest);
               })
            << Values{{"description", ""}};
        // A value must be a number as a whole: "x1" gives 0, not 1. The margin is the exception,
        // since "wide" falls back to its default of 10.
        QTest::newRow("non-numbers read as 0")
            << Values{{"waitonresult", "yes"},  {"can_drop_test", "x1"}, {"time_limit", "ten"},
                      {"fixedcountquest", "a"}, {"margin/l", "wide"},    {"dis_st_result", ""}}
            << Action([](OptionsModel &m) {
                   passwords(m);
                   QVERIFY(!m.s.chkWaitOnResult);
                   QVERIFY(!m.s.chkTimeLimit);
                   QVERIFY(!m.s.chkHardQuest);
               })
            << Values{{"waitonresult", "0"},    {"can_drop_test", "0"}, {"time_limit", "0"},
                      {"fixedcountquest", "0"}, {"margin/l", "10"},     {"dis_st_result", "0"}};
        // Accept writes these keys even though the test lacked them. For `mirror` that means the
        // element and its children are there again, as the nested paths show.
        QTest::newRow("missing keys read as defaults and are written")
            << Values{{"pass", kRemove},
                      {"time_limit", kRemove},
                      {"mirror", kRemove},
                      {"randomquest", kRemove},
                      {"author", kRemove}}
            << Action(passwords)
            << Values{{"pass", "edit"},       {"time_limit", "0"},  {"mirror/path", ""},
                      {"mirror/nt_user", ""}, {"randomquest", "0"}, {"author", ""}};
        // The account of the mirror file.
        QTest::newRow("stored password kept under the placeholder")
            << Values{{"mirror/path", "\\\\srv\\share\\r.rst"},
                      {"mirror/nt_user", "u@D"},
                      {"mirror/nt_passw", "s3cret"}}
            << Action([](OptionsModel &m) {
                   // The password box stays empty while the placeholder shows, so a stored
                   // password is never put into the control. logonPassword() still returns it for
                   // the account test, and Accept writes it back unchanged.
                   passwords(m);
                   QVERIFY(m.s.chkRemoteResult);
                   QVERIFY(m.s.chkNeedNTAuth);
                   QVERIFY(m.s.passPlaceholder);
                   QVERIFY(m.s.txtNTPass.isEmpty());
                   QCOMPARE(m.logonPassword(), QStringLiteral("s3cret"));
               })
            << Values{{"mirror/path", "\\\\srv\\share\\r.rst"},
                      {"mirror/nt_user", "u@D"},
                      {"mirror/nt_passw", "s3cret"}};
        // Focus removes the placeholder so that typing starts in an empty box. As nothing was
        // edited, passWasChange stays false, the placeholder returns on leaving, and the stored
        // password is kept.
        QTest::newRow("placeholder focused and left untouched comes back")
            << Values{{"mirror/path", "/srv/r.rst"},
                      {"mirror/nt_user", "u"},
                      {"mirror/nt_passw", "s3cret"}}
            << Action([](OptionsModel &m) {
                   passwords(m);
                   m.passwordFocusIn();
                   QVERIFY(!m.s.passPlaceholder);
                   m.passwordFocusOut();
                   QVERIFY(m.s.passPlaceholder);
                   QVERIFY(!m.s.passWasChange);
               })
            << Values{{"mirror/nt_passw", "s3cret"}};
        // The box ends up as empty as in the row before, but an edit took place. passWasChange is
        // what tells the two apart: here the empty text counts as the new password and replaces
        // the stored one, while the login stays.
        QTest::newRow("typed and deleted password is cleared")
            << Values{{"mirror/path", "/srv/r.rst"},
                      {"mirror/nt_user", "u"},
                      {"mirror/nt_passw", "s3cret"}}
            << Action([](OptionsModel &m) {
                   passwords(m);
                   m.passwordFocusIn();
                   m.passwordEdited(QStringLiteral("n"));
                   m.passwordEdited(QString());
                   m.passwordFocusOut();
                   QVERIFY(!m.s.passPlaceholder);
                   QVERIFY(m.s.passWasChange);
               })
            << Values{{"mirror/nt_passw", ""}, {"mirror/nt_user", "u"}};
        // The typed text counts at once: both logonPassword() and Accept use it without a
        // passwordFocusOut() in between.
        QTest::newRow("new password typed")
            << Values{{"mirror/path", "/srv/r.rst"},
                      {"mirror/nt_user", "u"},
                      {"mirror/nt_passw", "old"}}
            << Action([](OptionsModel &m) {
                   passwords(m);
                   m.passwordFocusIn();
                   m.passwordEdited(QStringLiteral("new"));
                   QCOMPARE(m.logonPassword(), QStringLiteral("new"));
               })
            << Values{{"mirror/nt_passw", "new"}};
        // The account belongs to the mirror file, so unticking the mirror empties the login and
        // password with the path and disables the account controls.
        QTest::newRow("mirror unticked empties path and account")
            << Values{{"mirror/path", "/srv/r.rst"},
                      {"mirror/nt_user", "u"},
                      {"mirror/nt_passw", "old"}}
            << Action([](OptionsModel &m) {
                   passwords(m);
                   m.setRemoteResult(false);
                   QVERIFY(!m.view().accountEnabled);
               })
            << Values{{"mirror/path", ""}, {"mirror/nt_user", ""}, {"mirror/nt_passw", ""}};
        // The reverse does not hold: dropping the account leaves the path alone.
        QTest::newRow("account unticked clears the stored password")
            << Values{{"mirror/path", "/srv/r.rst"},
                      {"mirror/nt_user", "u"},
                      {"mirror/nt_passw", "old"}}
            << Action([](OptionsModel &m) {
                   passwords(m);
                   m.setNeedNTAuth(false);
               })
            << Values{
                   {"mirror/path", "/srv/r.rst"}, {"mirror/nt_user", ""}, {"mirror/nt_passw", ""}};
        // A login made only of blanks counts as no login, and the password is dropped with it
        // although the account box is still ticked.
        QTest::newRow("blank login clears the account")
            << Values{{"mirror/path", "/srv/r.rst"},
                      {"mirror/nt_user", "u"},
                      {"mirror/nt_passw", "old"}}
            << Action([](OptionsModel &m) {
                   passwords(m);
                   m.s.txtNTLogin = QStringLiteral("   ");
               })
            << Values{{"mirror/nt_user", ""}, {"mirror/nt_passw", ""}};
        // Both boxes start unticked on a new test and are ticked through their setters before
        // their fields are filled. Only the path has blanks to trim here; its port is stored
        // unchanged.
        QTest::newRow("path typed with blanks stored trimmed")
            << Values{} << Action([](OptionsModel &m) {
                   passwords(m);
                   m.setRemoteResult(true);
                   m.s.txtUNCPath = QStringLiteral("  smb://127.0.0.1:4450/results/r.rst  ");
                   m.setNeedNTAuth(true);
                   m.s.txtNTLogin = QStringLiteral("qdtest@WORKGROUP");
                   m.passwordFocusIn();
                   m.passwordEdited(QStringLiteral("pw"));
               })
            << Values{{"mirror/path", "smb://127.0.0.1:4450/results/r.rst"},
                      {"mirror/nt_user", "qdtest@WORKGROUP"},
                      {"mirror/nt_passw", "pw"}};
    }
    void acceptWrites() {
        QFETCH(Values, preset);
        QFETCH(Action, action);
        QFETCH(Values, expected);
        qd::xml::Document doc = testWith(preset);
        OptionsModel m;
        m.load(doc, env());
        action(m);
        // A failed QCOMPARE or QVERIFY inside an action returns only from the lambda, so the
        // failure has to be looked up here. Without this the test would run on and report
        // follow-up errors.
        if (QTest::currentTestFailed())
            return;
        // accept() takes no document: it writes into the one given to load(), which is why the
        // values can be read from `doc` below.
        QCOMPARE(m.accept(), OptionsModel::AcceptResult::Written);
        for (const auto &[key, value] : expected)
            QCOMPARE(stored(doc, key), value);
    }

    // Refused Accepts write nothing at all.
    void refused_data() {
        QTest::addColumn<Action>("action");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("textId");
        // An empty action leaves both passwords empty, and two empty passwords count as equal.
        // textId is 0 in the password rows because no path error is recorded.
        QTest::newRow("both passwords empty")
            << Action([](OptionsModel &) {}) << int(OptionsModel::AcceptResult::SamePasswords) << 0;
        QTest::newRow("equal passwords")
            << Action([](OptionsModel &m) { m.s.txtPass = m.s.txtPassView = "abc"; })
            << int(OptionsModel::AcceptResult::SamePasswords) << 0;
        // The lambda keeps only the pointer and runs after this function has returned. That works
        // because every caller passes a string literal, which lives as long as the program. The
        // differing passwords make sure the path is the reason for the refusal.
        auto badPath = [](const char *path) {
            return Action([path](OptionsModel &m) {
                passwords(m);
                m.setRemoteResult(true);
                m.s.txtUNCPath = QString::fromUtf8(path);
            });
        };
        QTest::newRow("question mark")
            << badPath("/srv/r?.rst") << int(OptionsModel::AcceptResult::BadPath) << 485;
        QTest::newRow("line break")
            << badPath("/srv/a\nb.rst") << int(OptionsModel::AcceptResult::BadPath) << 5300;
        QTest::newRow("tab") << badPath("/srv/a\tb.rst") << int(OptionsModel::AcceptResult::BadPath)
                             << 5300;
        QTest::newRow("second colon on a drive")
            << badPath("C:\\a:b.rst") << int(OptionsModel::AcceptResult::BadPath) << 486;
        QTest::newRow("relative") << badPath("results/r.rst")
                                  << int(OptionsModel::AcceptResult::BadPath) << 5303;
    }
    void refused() {
        QFETCH(Action, action);
        QFETCH(int, result);
        QFETCH(int, textId);
        qd::xml::Document doc = testWith({});
        OptionsModel m;
        m.load(doc, env());
        // Taken after load(), because load() itself adds keys to the document; a snapshot from
        // before would never match.
        const QString before = doc.xml();
        // A change that would be written if Accept went ahead. Without it, a write before the
        // refusal could leave the XML looking the same and go unnoticed.
        m.s.chkFullScreen = true;
        action(m);
        QCOMPARE(int(m.accept()), result);
        QCOMPARE(m.lastPathCheck().textId, textId);
        QCOMPARE(doc.xml(), before);
    }

    // Passwords are compared with case, so "Abc" and "abc" differ and are allowed together.
    void passwordCase() {
        qd::xml::Document doc = testWith({});
        OptionsModel m;
        m.load(doc, env());
        m.s.txtPass = QStringLiteral("Abc");
        m.s.txtPassView = QStringLiteral("abc");
        QCOMPARE(m.accept(), OptionsModel::AcceptResult::Written);
        QCOMPARE(stored(doc, "pass_view"), QStringLiteral("abc"));
    }

    void pathCheck_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("textId");
        // An empty path is valid and means that there is no mirror file.
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("posix") << "/mnt/results/r.rst" << 0;
        QTest::newRow("posix with colon") << "/mnt/a:b/r.rst" << 0;
        QTest::newRow("unc") << "\\\\server\\share\\result.rst" << 0;
        QTest::newRow("unc with port") << "\\\\127.0.0.1:4450\\results\\r.rst" << 0;
        QTest::newRow("smb url with port") << "smb://host:445/share/dir/r.rst" << 0;
        // A network path needs a file name after the share; server and share alone are refused.
        QTest::newRow("unc without a file") << "\\\\server\\share" << 5303;
        QTest::newRow("drive path") << "C:\\results\\r.rst" << 5303;
        // This drive path would be refused with 5303 like the row above, so 486 shows that the
        // colon is checked before the kind of path. A colon in a POSIX path or before a port is
        // allowed.
        QTest::newRow("drive path, second colon") << "C:\\a:b.rst" << 486;
        QTest::newRow("star") << "/a*.rst" << 485;
        QTest::newRow("quote") << "/a\".rst" << 485;
        QTest::newRow("pipe") << "\\\\s\\h\\a|b" << 485;
        QTest::newRow("less") << "/a<b" << 485;
        QTest::newRow("carriage return") << "/a\r.rst" << 5300;
        // Built from pieces as a QString because a const char * value would end at the zero
        // character and test only "/a".
        QTest::newRow("nul") << QString(QStringLiteral("/a") + QChar(0) + QStringLiteral("b"))
                             << 5300;
        // The closing slash leaves no file name, so this fails in the same way as a relative path.
        QTest::newRow("folder") << "/mnt/results/" << 5303;
    }
    void pathCheck() {
        QFETCH(QString, path);
        QFETCH(int, textId);
        const qd::editor::PathCheck c = qd::editor::checkMirrorPath(path);
        QCOMPARE(c.textId, textId);
        // This message also lists the forbidden characters after a line break, so the list must
        // match what the check refuses.
        if (textId == 485)
            QVERIFY(c.message.endsWith(QStringLiteral("\r\n*?\"<>|")));
    }

    void browseName_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("added");
        QTest::newRow("no extension") << "/srv/out"
                                      << "/srv/out.rst" << true;
        // Only the result extension counts: any other one is kept and .rst goes behind it, so
        // out.txt becomes out.txt.rst.
        QTest::newRow("other extension") << "/srv/out.txt"
                                         << "/srv/out.txt.rst" << true;
        // The comparison ignores case, so .RsT is recognised and neither changed nor doubled.
        QTest::newRow("mixed case kept") << "/srv/out.RsT"
                                         << "/srv/out.RsT" << false;
    }
    void browseName() {
        QFETCH(QString, chosen);
        QFETCH(QString, path);
        QFETCH(bool, added);
        bool was = false;
        QCOMPARE(qd::editor::withResultExtension(chosen, &was), path);
        QCOMPARE(was, added);
    }

    // A test without `options` reads every default, and Accept puts the keys before the scale.
    void noOptions() {
        qd::xml::Document doc;
        mdlCommonFunction::BuildNewTest(doc);
        doc.documentElement().removeChild(optionsOf(doc));
        OptionsModel m;
        m.load(doc, env());
        // load() adds missing keys only to an `options` element that exists; it does not create
        // one. The defaults checked below therefore live in the model alone until Accept.
        QVERIFY(optionsOf(doc).isNull());
        QVERIFY(m.s.chkOrderButtonUD);
        QCOMPARE(m.s.txtMargine[0], 10);
        passwords(m);
        QCOMPARE(m.accept(), OptionsModel::AcceptResult::Written);
        const QStringList top = childNames(doc.documentElement());
        // Equal only when `options` stands directly before `category`, so this checks the place as
        // well as the presence.
        QCOMPARE(top.indexOf("options") + 1, top.indexOf("category"));
        QCOMPARE(stored(doc, "pass"), QStringLiteral("edit"));
    }

    // A big description is carried whole.
    void bigDescription() {
        // 1 << 20 gives 1,048,576 letters; with the 7 characters in front and the closing brace
        // the text has 1,048,584. Comparing sizes is enough to notice a cut and avoids printing a
        // megabyte on failure.
        const QString rtf = QStringLiteral("{\\rtf1 ") + QString(1 << 20, u'x') + u'}';
        qd::xml::Document doc = testWith({{"description", rtf}});
        OptionsModel m;
        m.load(doc, env());
        QVERIFY(m.s.chkBeforeTest);
        passwords(m);
        QCOMPARE(m.accept(), OptionsModel::AcceptResult::Written);
        QCOMPARE(stored(doc, "description").size(), rtf.size());
    }
};

// The guiless main creates a QCoreApplication, so these cases need no display; they may use the
// model but no widgets. The class is declared in a .cpp file, so its moc output has to be included
// after it.
QTEST_GUILESS_MAIN(TestOptionsModel)
#include "tst_options_model.moc"
