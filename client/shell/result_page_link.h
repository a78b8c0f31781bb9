#pragma once
// Connects the test window's hand-over to the client's result page: a finished run shows the
// result page (the test window kept hidden for "back to the answers" when the test allows it),
// and the end of a review brings the result page back.
namespace qd::client {

// Installs the result page as the receiver of the hand-over (the start-up does this once).
void connectResultPage();

} // namespace qd::client
