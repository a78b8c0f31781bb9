#include "client/result/result_handover.h"

#include "client/taking/frmTest.h"

#include <QCoreApplication>
#include <QTimer>

namespace qd {

namespace {
ResultPage &receiver() {
    static ResultPage page;
    return page;
}
} // namespace

ResultPage setResultPage(ResultPage page) {
    ResultPage previous = std::move(receiver());
    receiver() = std::move(page);
    return previous;
}

void handOverToResultPage(const Handover &handover) {
    if (receiver()) {
        receiver()(handover);
        return;
    }
    // Without a result page the run ends here: the window goes once its handler has returned,
    // and with it the program (nothing else is left on screen).
    if (handover.window && !handover.keepWindow)
        handover.window->deleteLater();
    QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
}

} // namespace qd
