#include "client/shell/result_page_link.h"

#include "client/shell/frmReport.h"
#include "client/taking/frmTest.h"
#include "client/taking/result_handover.h"

#include <QPointer>

namespace qd::client {

void connectResultPage() {
    qd::setResultPage([](const qd::Handover &handover) {
        QPointer<frmTest> test = handover.window;
        if (test && !handover.keepWindow) {
            // Never deleted inside its own handler: it goes once the finish has returned.
            test->deleteLater();
            test = nullptr;
        }
        if (!test) {
            qd::report::ShowResultPage();
            return;
        }
        // The window kept hidden (after a run or a review) can show the answers again.
        qd::report::ShowResultPage([test] {
            if (!test)
                return;
            test->show();
            test->PrepareShowAnswer();
        });
    });
}

} // namespace qd::client
