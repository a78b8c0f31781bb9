#pragma once
// The review road of the client's start-up, after the test has been opened: wait for the
// attempt from the results viewer, examine it, settle the password, answer the viewer, and open
// the test window in review mode.
#include "client/shell/mdlCommonFunction_startup.h"
#include "common/mdlCommonFunction.h"

#include <optional>

namespace client {

namespace mdlCommonFunction {
using namespace ::mdlCommonFunction;

// The password handed over ("/passw" or the viewer's environment) is accepted for this test.
bool CheckCmdPassword();
// Asks until a right password is typed; nullopt when the user cancelled.
std::optional<QString> AskPreviewPassword();
// The masked prompt; false on Cancel (an empty OK is true with an empty entry).
bool InputPassword(QString &Entry);

} // namespace mdlCommonFunction

class ReviewStart : public ReviewRoad {
public:
    mdlCommonFunction::StartResult run(qd::winmsg::Endpoint &endpoint) override;
};

} // namespace client
