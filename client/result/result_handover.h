#pragma once
// The hand-over from the test window to the client's result page: the one place where a
// finished run (or the end of a review) leaves the test window. The result page installs its
// receiver; tests install their own.
#include <functional>

namespace client {

class frmTest;

} // namespace client

namespace qd {

struct Handover {
    ::client::frmTest *window = nullptr;
    bool review = false;     // the end of a review: bring the result page back
    bool keepWindow = false; // show_answer 1: the hidden window waits for a review
};

using ResultPage = std::function<void(const Handover &)>;

// Installs the receiver (nullptr: none). Returns the previous one.
ResultPage setResultPage(ResultPage page);
// Called by the test window after it has written the run's summary fields and hidden itself.
void handOverToResultPage(const Handover &handover);

} // namespace qd
