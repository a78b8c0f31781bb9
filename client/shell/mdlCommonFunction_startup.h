#pragma once
// Start-up of the client: the command line, the two roads (review, normal), the single-instance
// guard and the help box. The run state itself is in client/taking/mdlCommonFunction.h.
#include "common/mdlCommonFunction.h"
#include <QString>

#include <functional>
#include <memory>

class QWidget;
namespace client {

class frmLogin;

} // namespace client

namespace qd::winmsg {
class Endpoint;
}

namespace client {

namespace mdlCommonFunction {
using namespace ::mdlCommonFunction;

// The text of the command line after the program name (rebuilt from argv by main()).
inline QString g_CommandLine;
inline QString g_CmdPassw;      // value of "/passw"
inline QString g_ParentCaption; // value of "/parent": the viewer window to answer
inline bool g_PreviewFailed = false;
inline QString g_TestFile; // path of the chosen test file

// True when this client may run: it holds the single-instance lock (or no lock can be had at
// all). Otherwise another client holds it: that one is asked to come to the front, whatever it
// shows at the moment, and this client must end.
bool SingleInstance();

// The help box of the command-line options.
QString HelpText();
void ShowHelp(QWidget *parent = nullptr);

enum class StartResult { RunEventLoop, Quit };
// The start-up procedure: reads the command line, takes the review or the normal road.
StartResult Main();

// Opens the login window (the splash screen's end, or at once).
void ShowLoginWindow();

} // namespace mdlCommonFunction

// The review road after the test has been opened and the language loaded: waiting for the
// attempt from the results viewer, checking it, the password and the test window in review mode.
// Without one installed (tests install their own), the client's ReviewStart runs.
class ReviewRoad {
public:
    virtual ~ReviewRoad() = default;
    virtual mdlCommonFunction::StartResult run(qd::winmsg::Endpoint &endpoint) = 0;
};
void setReviewRoad(std::unique_ptr<ReviewRoad> road);
ReviewRoad *reviewRoad();

// This client's endpoint for messages from our other programs (opened by Main).
qd::winmsg::Endpoint *endpoint();

// Takes the single-instance lock, unless the command line asks for the review road (which runs
// beside a client taking a test). Called by main() before anything else, so that a second
// client started at the same moment finds the lock however far the first one has come.
void takeInstanceLock(int argc, char **argv);

// Called once when the first login window is first shown (the start-up benchmark hooks in here).
inline std::function<void(QWidget *)> onLoginShown;

} // namespace client
