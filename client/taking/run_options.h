#pragma once
// The test's display options as the test window applies them to one run: read once at set-up
// from the test document, with every flag starting from its default, so that a second test in
// the same client does not inherit the first one's settings.
#include "platform/xml/xml.h"

#include <QString>

#include <optional>

namespace qd {

struct RunOptions {
    bool randomQuest = false;      // randomquest 1: a random subset in random order
    bool showPrevious = false;     // button_previos 1
    bool randomAnswers = false;    // randomansw as a boolean
    int timeLimit = 0;             // minutes, 0 = none
    bool showLimit = false;        // type_limit 1: the limit label is shown from the start
    std::optional<int> backColour; // &H00BBGGRR of the page boxes, when the test sets one
    int highlightColour = -1;      // -1 for none
    bool disButtPrev = false;      // never outside a run
    bool disButtNext = false;
    bool disableTip = false;
    QString renameTip;   // the tip tab's caption (the built-in one when the test names none)
    QString renameTeory; // the theory tab's caption
    bool complButtonUD = false;
    bool complButtonLink = false;
    bool orderButtonUD = true;
    bool orderButtonLink = true;
    bool fullScreen = false; // kiosk mode for this run
};

// review: the window shows a stored attempt (the navigation limits do not apply);
// reportLoaded: the client's result page exists (a review from it may still run as a kiosk,
// one started by the results viewer never does).
RunOptions readRunOptions(const qd::xml::Document &test, bool review = false,
                          bool reportLoaded = false);

// The forms runtime's text-to-boolean: a number is true when not 0; "True"/"False" by name.
bool textAsBoolean(const QString &text);

} // namespace qd
