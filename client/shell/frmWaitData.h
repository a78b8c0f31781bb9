#pragma once
// The review client's wait window: shown while the results viewer delivers the attempt to review.
// The first attempt addressed to this review is taken; its examination ends the wait.
#include "common/ReviewExchange.h"

#include <QDialog>

#include <optional>

class QFrame;
class QLabel;
class QPushButton;
class QTimer;

namespace client {

class frmWaitData : public QDialog {
    Q_OBJECT
public:
    // `viewerPid`: the viewer that started this client (0: unknown); the wait ends when it is
    // gone, and in any case after a bounded time.
    explicit frmWaitData(qint64 viewerPid = 0, QWidget *parent = nullptr);

    // The receiver of a delivered attempt: kTaken for the first one (it is examined from the
    // event loop, after this answer has gone back), kRefused for any later one.
    QByteArray Receive(const QByteArray &bytes);
    // How the attempt fitted; nullopt while none has been examined.
    std::optional<qd::review::Fit> fit() const { return m_fit; }

    QFrame *Frame1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QPushButton *Command1 = nullptr;

public slots:
    void Command1_Click();

private:
    void UpdateLang();
    void Examine(const QByteArray &bytes);

    bool m_received = false;
    std::optional<qd::review::Fit> m_fit;
    qint64 m_viewerPid = 0;
    QTimer *m_watch = nullptr;
};

namespace mdlSubclass {

// Examines the attempt loaded into g_oResult against g_oTest, with the warning or the refusal box.
bool CheckReceivedResult();
// Sends text to the window with that caption; nothing without a caption.
void SendToParent(const QString &Caption, const QString &Text);

} // namespace mdlSubclass

} // namespace client
