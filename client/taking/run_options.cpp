/*
 * Reads the options element of a test into a fresh RunOptions, so whatever the test leaves out
 * keeps its default or gets a built-in caption. Numeric flags count as set only at exactly 1,
 * while the complement and order buttons are compared as text. The mode of the window decides
 * whether the navigation limits and the full screen are looked at.
 */
#include "client/taking/run_options.h"

#include "client/taking/run_texts.h"
#include "common/mdlLanguage.h"

namespace qd {

bool textAsBoolean(const QString &text) {
    const QString t = text.trimmed();
    bool ok = false;
    const double v = t.toDouble(&ok);
    // Any text that parses as a number is settled here: "0.5" is true and "0.0" false, and the
    // name is not tried.
    if (ok)
        return v != 0.0;
    return t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

RunOptions readRunOptions(const qd::xml::Document &test, bool review, bool reportLoaded) {
    const qd::xml::Node options = test.selectSingleNode(u"test/options");
    auto has = [&](const char *key) { return !options.child(QString::fromLatin1(key)).isNull(); };
    auto text = [&](const char *key) { return options.child(QString::fromLatin1(key)).text(); };
    auto number = [&](const char *key) { return wholeNumber(text(key)); };

    RunOptions o;
    o.randomQuest = number("randomquest") == 1;
    o.showPrevious = number("button_previos") == 1;
    o.randomAnswers = textAsBoolean(text("randomansw"));
    o.timeLimit = number("time_limit");
    o.showLimit = number("type_limit") == 1;
    if (has("back_colour"))
        o.backColour = number("back_colour");
    o.highlightColour = has("highlight_colour") ? number("highlight_colour") : -1;
    if (!review) {
        o.disButtPrev = has("dis_butt_prev") && number("dis_butt_prev") == 1;
        o.disButtNext = has("dis_butt_next") && number("dis_butt_next") == 1;
    }
    o.disableTip = has("disable_tip") && number("disable_tip") == 1;
    // The tip's own name counts only where the test says tips are on.
    if (has("disable_tip") && number("disable_tip") != 1)
        o.renameTip = text("rename_tip");
    // Covers both a missing name and an empty one.
    if (o.renameTip.isEmpty())
        o.renameTip = mdlLanguage::GetLangString(544);
    o.renameTeory = text("rename_teory");
    if (o.renameTeory.isEmpty())
        o.renameTeory = mdlLanguage::GetLangString(537);
    // Only the exact text "0" switches these off, so an element that is present but empty switches
    // them on.
    o.complButtonUD = has("compl_button_ud") && text("compl_button_ud") != u"0";
    o.complButtonLink = has("compl_button_link") && text("compl_button_link") != u"0";
    o.orderButtonUD = !(has("order_button_ud") && text("order_button_ud") == u"0");
    o.orderButtonLink = !(has("order_button_link") && text("order_button_link") == u"0");
    // A review without the result page stays windowed even when the test asks for full screen.
    o.fullScreen = has("fullscreen") && (reportLoaded || !review) && number("fullscreen") == 1;
    return o;
}

} // namespace qd
