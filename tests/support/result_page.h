#pragma once
// The client's result page in the tests (header-only: the test links the client).
#include "client/result/frmReport.h"

#include <QSignalSpy>

namespace fixture {

// Lets the page's saves (the first 100 ms after it opens) and their appends run to their end:
// true once `count` saves have finished, false when they have not within 30 seconds.
inline bool waitForSaves(client::frmReport &page, int count) {
    QSignalSpy spy(&page, &client::frmReport::saveFinished);
    for (int i = 0; i < 300 && spy.count() < count; ++i)
        spy.wait(100);
    return spy.count() >= count;
}

} // namespace fixture
