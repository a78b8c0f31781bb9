#pragma once
// A prompter for the tests: answers message and input boxes from queues and records every request.
// Install it for the life of a scope:
//     qd::ScriptedPrompter prompter;            // installs itself
//     prompter.answers << qd::MsgResult::Yes;
//     ... code under test ...
//     QCOMPARE(prompter.messages.size(), 1);
// A box asked for when its queue is empty gets what pressing Enter would give (the box's first
// button; the input box's default text) and is counted in `unscripted`.
#include "common/msg_box.h"

#include <QList>
#include <QString>

#include <optional>

namespace qd {

class ScriptedPrompter : public Prompter {
public:
    ScriptedPrompter() : m_previous(setPrompter(this)) {}
    ~ScriptedPrompter() override { setPrompter(m_previous); }
    ScriptedPrompter(const ScriptedPrompter &) = delete;
    ScriptedPrompter &operator=(const ScriptedPrompter &) = delete;

    // Answers still to give, taken from the front.
    QList<MsgResult> answers;
    QList<std::optional<QString>> inputs; // nullopt answers Cancel
    // Every request seen, in order.
    QList<MsgRequest> messages;
    QList<InputRequest> inputRequests;
    // Requests that found their queue empty.
    int unscripted = 0;

    MsgResult message(const MsgRequest &request) override {
        messages.append(request);
        if (!answers.isEmpty())
            return answers.takeFirst();
        ++unscripted;
        return defaultAnswer(request.buttons);
    }

    std::optional<QString> input(const InputRequest &request) override {
        inputRequests.append(request);
        if (!inputs.isEmpty())
            return inputs.takeFirst();
        ++unscripted;
        return request.defaultText;
    }

    // Texts of all message boxes seen, in order (handy for QCOMPARE).
    QStringList messageTexts() const {
        QStringList out;
        for (const MsgRequest &r : messages)
            out << r.text;
        return out;
    }

private:
    Prompter *m_previous;
};

} // namespace qd
