#pragma once
// Where the import windows hand their result: the main window's open test. The editor installs
// the functions (install_windows.cpp); the windows only call them, so a test can take their place.
#include "platform/xml/xml.h"

#include <functional>

class QWidget;

namespace qd::exchange {

struct ImportTarget {
    // Opens doc as a new unsaved test in the main window; asks first when the open test has
    // changes. False when the user kept the open test (nothing changed then).
    std::function<bool(QWidget *owner, const qd::xml::Document &doc)> openAsNewTest;
    // Whether the main window has a test open.
    std::function<bool()> testIsOpen;
    // Runs `append` on the `questions` of the open test and lets the main window show the change.
    // Returns the question count of the test afterwards.
    std::function<int(const std::function<void(qd::xml::Node questions)> &append)> appendToOpenTest;
};

// The installed target (empty functions until the editor installs them).
ImportTarget &importTarget();

} // namespace qd::exchange
