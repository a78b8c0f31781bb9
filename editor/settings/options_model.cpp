/*
 * Moves the test settings between the `options` element and the plain state `s`, and keeps
 * dependent controls consistent in between. load() fills `s` from the document, the setters apply
 * one change each with its side effects, view() derives what is shown or enabled, and accept()
 * checks the state and writes it back. load() has to come first, because the document and
 * environment it stores are used by later calls. Edits stay in `s` until accept(), but load()
 * itself may already add missing keys to the document.
 */
#include "editor/settings/options_model.h"

#include "common/file_format.h"
#include "common/mdlCommonFunction.h"
#include "common/mdlLanguage.h"
#include "common/option_keys.h"

#include <algorithm>

namespace qd::editor {

namespace opt = qd::testoptions;
using qd::xml::Node;

namespace {

constexpr int kSpinMax = 99999; // the numeric boxes hold up to five digits

// What a numeric box shows after its text was set by code: a text that is not a whole number
// leaves the box as it was.
int boxValue(const QString &text, int current) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    // With current 10, "250000" gives 99999, "-5" gives 0, and "abc" or an empty text gives 10.
    return ok ? std::clamp(v, 0, kSpinMax) : current;
}

QString flag(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// A caption default of the built-in table without the line break it ends with: the rename
// boxes hold one line.
QString captionText(int id) {
    QString t = mdlLanguage::GetLangString(id);
    while (t.endsWith(u'\n') || t.endsWith(u'\r'))
        t.chop(1);
    return t;
}

// The position a numbering key selects: a number 0..2, anything else the first entry.
int numberingPosition(const QString &text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok && n >= 0 && n <= 2 ? n : 0;
}

// Parsing in 64 bits accepts both spellings of a 32-bit colour: "2147483653" and "-2147483643" end
// as the same qint32. Text that is not a number gives 0.
qint32 colourValue(const QString &text) {
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? qint32(quint32(v)) : 0;
}

bool isDriveLetterPath(const QString &p) {
    return p.size() >= 2 && p[1] == u':' && p[0].isLetter() && p[0].unicode() < 128;
}

} // namespace

// The first failed check decides the message, so the order matters: control characters, refused
// characters, a second colon, then the overall shape. The result keeps textId 0 when nothing
// fails.
PathCheck checkMirrorPath(const QString &path) {
    PathCheck check;
    for (const QChar c : path) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator) {
            check.textId = 5300;
            check.message = mdlLanguage::GetLangString(5300);
            return check;
        }
    }
    static const QString kRefused = QStringLiteral("*?\"<>|");
    for (const QChar c : kRefused) {
        if (path.contains(c)) {
            check.textId = 485;
            // The placeholder receives a line break and the whole refused set, not just the
            // character that was found.
            check.message =
                mdlLanguage::GetLangStringFormat(485, "|1", QStringLiteral("\r\n") + kRefused);
            return check;
        }
    }
    // An empty path is accepted, since it means that no mirror file is wanted; the shape test
    // below would refuse it.
    if (path.isEmpty())
        return check;
    // Only selects the more specific message: "C:\a:b" gets 486, while "C:\a" passes here and then
    // fails the shape test with 5303, as it starts with neither a slash nor a share prefix.
    if (isDriveLetterPath(path) && path.indexOf(u':', 2) >= 0) {
        check.textId = 486;
        check.message = mdlLanguage::GetLangString(486);
        return check;
    }
    const bool share = path.startsWith(QLatin1String("\\\\"));
    const bool url = path.startsWith(QLatin1String("smb://"), Qt::CaseInsensitive);
    bool shape = false;
    if (share || url) {
        // A host and a share, then at least a file name.
        QString rest = path.mid(share ? 2 : 6);
        rest.replace(u'\\', u'/');
        const QStringList parts = rest.split(u'/', Qt::SkipEmptyParts);
        shape = parts.size() >= 3;
    } else {
        // A trailing slash would name a folder rather than a file, and "/" alone has no name at
        // all.
        shape = path.startsWith(u'/') && !path.endsWith(u'/') && path.size() > 1;
    }
    if (!shape) {
        check.textId = 5303;
        check.message = mdlLanguage::GetLangString(5303);
    }
    return check;
}

Node ensureOptions(qd::xml::Document test) {
    Node root = test.documentElement();
    if (root.isNull())
        return {};
    Node o = root.child(u"options");
    if (o.isNull()) {
        // Where the format puts the settings: before the grading scale.
        o = test.createElement(QStringLiteral("options"));
        root.insertBefore(o, root.child(u"category"));
    }
    return o;
}

QString withResultExtension(const QString &name, bool *added) {
    // Only the last four characters count, in either case: "a.RST" stays as it is, "a.txt" becomes
    // "a.txt.rst".
    const bool has = name.right(4).toUpper() == u".RST";
    if (added)
        *added = !has;
    return has ? name : name + QStringLiteral(".rst");
}

Node OptionsModel::options() const {
    return m_test.documentElement().child(u"options");
}

QString OptionsModel::stored(QStringView key) const {
    return opt::value(options(), key);
}

// The state starts afresh, so nothing from an earlier test survives. Values are assigned before
// the matching setter is called, because setTimeLimit(true) and setHardQuest(true) replace a zero
// with 2 but leave other values alone.
void OptionsModel::load(qd::xml::Document test, const Environment &env) {
    m_test = test;
    m_env = env;
    s = OptionsState{};
    const Node o = options();
    auto number = [&](QStringView key) { return qd::wholeNumber(stored(key)); };

    // Keys every test holds.
    const QString typeLimit = stored(u"type_limit");
    // A value other than "0" or "1" leaves the list without a selection; accept() then writes -1
    // back.
    s.cmbTimeLimit = typeLimit == u"0" ? 0 : typeLimit == u"1" ? 1 : -1;
    s.txtTimeLimit = boxValue(stored(u"time_limit"), 0);
    if (s.txtTimeLimit != 0)
        setTimeLimit(true);
    s.txtTip = stored(u"tip");
    s.txtPass = stored(u"pass");
    s.txtTipPass = stored(u"tip_pass");
    s.chkRandomQuestions = stored(u"randomquest") == u"1";
    s.chkRandomAnswers = stored(u"randomansw") == u"1";
    // A negative count is clamped to 0 and then raised to 2 by setHardQuest(true), so the box ends
    // up ticked with the smallest count.
    if (const int n = number(u"fixedcountquest"); n != 0) {
        s.txtHardQuest = std::clamp(n, 0, kSpinMax);
        setHardQuest(true);
    }
    s.DescriptionRTF = stored(u"description");
    s.chkBeforeTest = !s.DescriptionRTF.isEmpty();
    s.chkWaitOnResult = number(u"waitonresult") == 1;
    s.chkDropQuest = number(u"can_drop_test") == 1;
    s.chkAddButtonPrevios = number(u"button_previos") == 1;
    s.AuthorText = stored(u"author");

    // The mirror file and its account.
    s.txtUNCPath = opt::childValue(o, u"mirror", u"path");
    if (!s.txtUNCPath.isEmpty()) {
        const QString path = s.txtUNCPath;
        setRemoteResult(true);
        s.txtUNCPath = path;
        s.txtNTLogin = opt::childValue(o, u"mirror", u"nt_user");
        if (!s.txtNTLogin.isEmpty()) {
            const QString login = s.txtNTLogin;
            setNeedNTAuth(true);
            s.txtNTLogin = login;
            // Only the presence of a stored password is noted; its text is not copied into
            // txtNTPass. accept() and logonPassword() fetch it from the document while the
            // placeholder is up.
            if (!opt::childValue(o, u"mirror", u"nt_passw").isEmpty())
                s.passPlaceholder = true;
        }
    }
    s.chkDisableStandartResult = number(u"dis_st_result") == 1;
    s.chkPublished = number(u"published") == 1;

    // Keys the dialog adds when missing; the controls of a missing one keep their first state
    // apart from the colour pictures.
    const bool hadBack = !o.child(u"back_colour").isNull();
    const bool hadHighlight = !o.child(u"highlight_colour").isNull();
    opt::appendMissingDialogKeys(o);

    const QString back = stored(u"back_colour");
    // This is kWindowColour as text, the value accept() writes for an unticked box. Ticking the
    // box and choosing exactly that colour therefore reads back as unticked.
    s.chkBackColour = back != u"-2147483643";
    s.pctBackColor = hadBack ? colourValue(back) : env.previewBackColour;
    const QString highlight = stored(u"highlight_colour");
    if (highlight == u"-1")
        s.chkHighLight = false;
    else
        s.pctHighLight = colourValue(highlight);
    // Overrides what was just read from the newly added key: a test that had no highlight colour
    // starts unticked, with the button face colour in the picture.
    if (!hadHighlight) {
        s.chkHighLight = false;
        s.pctHighLight = env.buttonFaceColour;
    }

    s.optDisableButton = 0;
    s.chkLimitButton = stored(u"dis_butt_prev") == u"1";
    // If both keys are "1", the next-button restriction wins, since the two options exclude each
    // other and accept() writes at most one of them as "1".
    if (stored(u"dis_butt_next") == u"1") {
        s.optDisableButton = 1;
        s.chkLimitButton = true;
    }
    s.chkFullScreen = stored(u"fullscreen") == u"1";

    s.cmbLang = env.libraries;
    const QString lingvo = stored(u"lingvo");
    if (!lingvo.isEmpty()) {
        s.chkLingvo = true;
        for (int i = 0; i < s.cmbLang.size(); ++i)
            if (s.cmbLang[i].compare(lingvo, Qt::CaseInsensitive) == 0)
                s.cmbLangIndex = i;
        // A library that is not installed still gets an entry, so that opening and accepting the
        // dialog does not lose it. accept() recognises this entry by the list being longer than
        // env.libraries, so nothing else may be appended to cmbLang.
        if (s.cmbLangIndex < 0) {
            s.cmbLang << lingvo + u' ' + mdlLanguage::GetLangString(5304);
            s.cmbLangIndex = int(s.cmbLang.size()) - 1;
        }
    }
    s.chkShowAnswer = stored(u"show_answer") == u"1";
    s.chkDisableTip = stored(u"disable_tip") == u"1";
    s.chkAddPrintButton = stored(u"allow_print_button") == u"1";
    if (const QString tip = stored(u"rename_tip"); !tip.isEmpty()) {
        s.chkRenameTip = true;
        s.txtRenameTip = tip;
    }
    const char *margins[] = {"l", "r", "t", "b"};
    // The array order l, r, t, b is the index order of txtMargine and has to match the one in
    // accept(). A margin that is not a whole number becomes 10.
    for (int i = 0; i < 4; ++i)
        s.txtMargine[i] =
            boxValue(o.child(u"margin").child(QString::fromLatin1(margins[i])).text(), 10);
    if (const QString theory = stored(u"rename_teory"); !theory.isEmpty()) {
        s.chkRenameTeory = true;
        s.txtRenameTeory = theory;
    }
    s.cmbCompl = numberingPosition(stored(u"compl_num_type"));
    // The up/down and link keys count as on unless they hold exactly "0", the reverse of the flags
    // above, which need "1".
    s.chkComplButtonUD = stored(u"compl_button_ud") != u"0";
    s.txtPassView = stored(u"pass_view");
    // The handle lock only counts with the up/down buttons: without them it would leave the
    // items no way to move.
    s.chkComplLink = s.chkComplButtonUD && stored(u"compl_button_link") != u"0";
    s.cmbOrder = numberingPosition(stored(u"order_num_type"));
    s.chkOrderButtonUD = stored(u"order_button_ud") != u"0";
    s.chkOrderLink = s.chkOrderButtonUD && stored(u"order_button_link") != u"0";
}

// Computed afresh from `s` on each call and not cached, so a view obtained before a setter call
// does not show its effect.
OptionsView OptionsModel::view() const {
    OptionsView v;
    v.timeLimitShown = s.chkTimeLimit;
    v.limitOptionsEnabled = s.chkLimitButton;
    v.langListShown = s.chkLingvo;
    v.marginsShown = s.chkAddPrintButton;
    v.pathEnabled = s.chkRemoteResult;
    v.needAuthEnabled = s.chkRemoteResult;
    v.accountEnabled = s.chkRemoteResult && s.chkNeedNTAuth;
    v.renameTipShown = s.chkRenameTip;
    v.renameTeoryShown = s.chkRenameTeory;
    v.complLinkEnabled = s.chkComplButtonUD;
    v.orderLinkEnabled = s.chkOrderButtonUD;
    // Without the up/down buttons the text is 386 whatever the link says; with them it is 387 when
    // the link is on and 388 when it is off.
    auto desc = [](bool ud, bool link) { return !ud ? 386 : link ? 387 : 388; };
    v.complDescId = desc(s.chkComplButtonUD, s.chkComplLink);
    v.orderDescId = desc(s.chkOrderButtonUD, s.chkOrderLink);
    v.renameTipWarningId = s.chkRenameTip && s.txtRenameTip.isEmpty() ? 545 : 0;
    v.renameTeoryWarningId = s.chkRenameTeory && s.txtRenameTeory.isEmpty() ? 545 : 0;
    return v;
}

// Switching on keeps a value that is already there, which load() relies on; only 0 becomes 2.
// Switching off also resets the list to its first entry.
void OptionsModel::setTimeLimit(bool on) {
    s.chkTimeLimit = on;
    if (!on) {
        s.txtTimeLimit = 0;
        s.cmbTimeLimit = 0;
    } else if (s.txtTimeLimit == 0) {
        s.txtTimeLimit = 2;
    }
}

// Applies to typed values only: load() accepts up to kSpinMax, so a stored 300 stays until the
// author edits the box.
void OptionsModel::typeTimeLimit(int minutes) {
    s.txtTimeLimit = std::clamp(minutes, 2, 255);
}

void OptionsModel::setHardQuest(bool on) {
    s.chkHardQuest = on;
    if (!on)
        s.txtHardQuest = 0;
    else if (s.txtHardQuest == 0)
        s.txtHardQuest = 2;
}

void OptionsModel::typeHardQuest(int count) {
    // Both bounds look at the typed value; a test of fewer than two questions keeps 2.
    if (count > m_env.questionCount)
        count = m_env.questionCount;
    // Has to follow the upper bound: with one question, a typed 5 becomes 1 and then 2. In the
    // other order the result would be 1.
    if (count < 2)
        count = 2;
    s.txtHardQuest = count;
}

// The warning looks at the typed number and the box keeps the clamped one. Typing 150 stores 150
// with the warning on, and leaveMargin() then puts 10 back and clears it.
void OptionsModel::typeMargin(int index, int mm) {
    if (index < 0 || index > 3)
        return;
    s.txtMargine[index] = std::clamp(mm, 0, kSpinMax);
    s.marginWarning = mm > 100 || mm < 0;
}

void OptionsModel::leaveMargin(int index) {
    if (index < 0 || index > 3)
        return;
    if (s.txtMargine[index] > 100 || s.txtMargine[index] < 0) {
        s.txtMargine[index] = 10;
        s.marginWarning = false;
    }
}

// Switching off cascades: the account goes through setNeedNTAuth(false), then the path is cleared,
// so accept() writes the three mirror values empty.
void OptionsModel::setRemoteResult(bool on) {
    s.chkRemoteResult = on;
    if (!on) {
        setNeedNTAuth(false);
        s.txtUNCPath.clear();
    }
}

void OptionsModel::setNeedNTAuth(bool on) {
    s.chkNeedNTAuth = on;
    if (!on) {
        s.txtNTLogin.clear();
        s.txtNTPass.clear();
        // An emptied box holds no password: Accept clears the stored one with the login.
        s.passPlaceholder = false;
    }
}

// Entering the box swaps the placeholder for an empty text, which lets passwordEdited() take the
// typing. passwordFocusOut() brings the placeholder back if nothing was typed.
void OptionsModel::passwordFocusIn() {
    if (s.passPlaceholder) {
        s.passPlaceholder = false;
        s.txtNTPass.clear();
    }
}

void OptionsModel::passwordEdited(const QString &text) {
    // While the placeholder is up, a text change is not the author's typing and must not replace
    // the stored password.
    if (s.passPlaceholder)
        return;
    s.txtNTPass = text;
    s.passWasChange = true;
}

void OptionsModel::passwordFocusOut() {
    // passWasChange separates an untouched box from one typed in and emptied again. The first
    // returns to the placeholder, the second keeps its empty text, and accept() then writes an
    // empty password.
    if (s.txtNTPass.isEmpty() && !s.passWasChange)
        s.passPlaceholder = true;
    else
        s.passWasChange = true;
}

// The box stays ticked only if a colour was chosen; a cancelled colour dialog unticks it and
// leaves the earlier picture colour. Values from 2^31 up wrap to negative numbers, the form in
// which system colours are stored.
void OptionsModel::setBackColour(bool on, qint64 chosen) {
    s.chkBackColour = on;
    if (!on)
        return;
    if (chosen < 0)
        s.chkBackColour = false;
    else
        s.pctBackColor = qint32(quint32(chosen));
}

void OptionsModel::setHighLight(bool on, qint64 chosen) {
    s.chkHighLight = on;
    if (!on)
        return;
    if (chosen < 0)
        s.chkHighLight = false;
    else
        s.pctHighLight = qint32(quint32(chosen));
}

// Ticking offers the built-in caption only for an empty box. Unticking discards the author's text,
// so ticking again starts from the default.
void OptionsModel::setRenameTip(bool on) {
    s.chkRenameTip = on;
    if (!on)
        s.txtRenameTip.clear();
    else if (s.txtRenameTip.isEmpty())
        s.txtRenameTip = captionText(544);
}

void OptionsModel::setRenameTeory(bool on) {
    s.chkRenameTeory = on;
    if (!on)
        s.txtRenameTeory.clear();
    else if (s.txtRenameTeory.isEmpty())
        s.txtRenameTeory = captionText(537);
}

// The link depends on the buttons and is dropped with them. Switching the buttons on again does
// not restore it.
void OptionsModel::setComplButtonUD(bool on) {
    s.chkComplButtonUD = on;
    if (!on)
        s.chkComplLink = false;
}

void OptionsModel::setOrderButtonUD(bool on) {
    s.chkOrderButtonUD = on;
    if (!on)
        s.chkOrderLink = false;
}

void OptionsModel::enterAuthor(const QString &answer) {
    // The trimmed text serves only for the blank test; the answer is stored with its spaces.
    if (!answer.trimmed().isEmpty())
        s.AuthorText = answer;
}

// The tick follows the text, because accept() writes the description only while chkBeforeTest is
// set.
void OptionsModel::setDescription(const QString &rtf) {
    s.DescriptionRTF = rtf;
    s.chkBeforeTest = !rtf.isEmpty();
}

QString OptionsModel::logonPassword() const {
    return s.passPlaceholder ? opt::childValue(options(), u"mirror", u"nt_passw") : s.txtNTPass;
}

OptionsModel::AcceptResult OptionsModel::accept() {
    if (s.txtPassView == s.txtPass)
        return AcceptResult::SamePasswords;
    // The same trimmed text is checked and written, so surrounding spaces neither fail the check
    // nor reach the file.
    const QString path = s.txtUNCPath.trimmed();
    m_pathCheck = checkMirrorPath(path);
    if (m_pathCheck.textId != 0)
        return AcceptResult::BadPath;

    Node o = ensureOptions(m_test);
    if (o.isNull())
        return AcceptResult::Written; // no test open: nothing to write into
    auto set = [&](const char *key, const QString &value) {
        opt::setValue(o, QString::fromLatin1(key), value);
    };
    // Creates the parent element when it is missing, so that mirror and margin can be written into
    // an `options` element that ensureOptions() has only just made.
    auto setChild = [&](const char *key, const char *child, const QString &value) {
        Node parent = o.child(QString::fromLatin1(key));
        if (parent.isNull())
            parent = mdlCommonFunction::AddNode(o, QString::fromLatin1(key), QString());
        opt::setValue(parent, QString::fromLatin1(child), value);
    };

    set("pass", s.txtPass);
    set("pass_view", s.txtPassView);
    set("tip_pass", s.txtTipPass);
    set("randomquest", flag(s.chkRandomQuestions));
    set("randomansw", flag(s.chkRandomAnswers));
    set("fixedcountquest", s.chkHardQuest ? QString::number(s.txtHardQuest) : QStringLiteral("0"));
    set("description", s.chkBeforeTest ? s.DescriptionRTF : QString());
    set("waitonresult", flag(s.chkWaitOnResult));
    set("can_drop_test", flag(s.chkDropQuest));
    set("button_previos", flag(s.chkAddButtonPrevios));
    set("dis_st_result", flag(s.chkDisableStandartResult));
    set("tip", s.txtTip);
    set("time_limit", QString::number(s.chkTimeLimit ? s.txtTimeLimit : 0));
    set("type_limit", QString::number(s.cmbTimeLimit));

    // Must be read before nt_passw is written below. While the placeholder shows, this value goes
    // back unchanged.
    const QString storedPassword = opt::childValue(o, u"mirror", u"nt_passw");
    setChild("mirror", "path", path);
    // An account has no use without a path, nor a password without a login, so both are emptied
    // together.
    if (path.isEmpty() || s.txtNTLogin.trimmed().isEmpty()) {
        setChild("mirror", "nt_user", QString());
        setChild("mirror", "nt_passw", QString());
    } else {
        setChild("mirror", "nt_user", s.txtNTLogin);
        setChild("mirror", "nt_passw", s.passPlaceholder ? storedPassword : s.txtNTPass);
    }

    set("author", s.AuthorText);
    set("back_colour",
        s.chkBackColour ? QString::number(s.pctBackColor) : QString::number(kWindowColour));
    set("highlight_colour",
        s.chkHighLight ? QString::number(s.pctHighLight) : QString::number(kNoColour));
    set("dis_butt_prev", flag(s.chkLimitButton && s.optDisableButton == 0));
    set("dis_butt_next", flag(s.chkLimitButton && s.optDisableButton == 1));
    set("fullscreen", flag(s.chkFullScreen));

    QString lingvo;
    if (s.chkLingvo) {
        const bool notFoundAdded = s.cmbLang.size() > m_env.libraries.size();
        // The label of the added entry carries the not-found text, so the stored name is written
        // instead. With three libraries and four entries, index 3 is that entry.
        if (notFoundAdded && s.cmbLangIndex == int(s.cmbLang.size()) - 1)
            lingvo = stored(u"lingvo");
        else if (s.cmbLangIndex >= 0 && s.cmbLangIndex < int(s.cmbLang.size()))
            lingvo = s.cmbLang[s.cmbLangIndex];
        // Ticked without a choice: no language is forced.
    }
    set("lingvo", lingvo);
    set("show_answer", flag(s.chkShowAnswer));
    set("disable_tip", flag(s.chkDisableTip));
    set("allow_print_button", flag(s.chkAddPrintButton));
    set("rename_tip", s.chkRenameTip ? s.txtRenameTip : QString());
    set("rename_teory", s.chkRenameTeory ? s.txtRenameTeory : QString());
    const char *margins[] = {"l", "r", "t", "b"};
    for (int i = 0; i < 4; ++i)
        setChild("margin", margins[i], QString::number(s.txtMargine[i]));
    set("compl_num_type", QString::number(s.cmbCompl));
    set("compl_button_ud", flag(s.chkComplButtonUD));
    set("compl_button_link", flag(s.chkComplLink));
    set("order_num_type", QString::number(s.cmbOrder));
    set("order_button_ud", flag(s.chkOrderButtonUD));
    set("order_button_link", flag(s.chkOrderLink));
    return AcceptResult::Written;
}

} // namespace qd::editor
