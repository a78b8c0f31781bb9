#pragma once
// A prompter for the tests: answers message and input boxes from queues, the other dialogs (file,
// folder, font, colour, choice, print) through callbacks, and records every request.
// Install it for the life of a scope:
//     qd::ScriptedPrompter prompter;            // installs itself
//     prompter.answers << qd::MsgResult::Yes;
//     prompter.onFolder = [](const qd::FolderRequest &) { return QString("/tmp/x"); };
//     ... code under test ...
//     QCOMPARE(prompter.messages.size(), 1);
// A box asked for when its queue is empty gets what pressing Enter would give (the box's first
// button; the input box's default text), a dialog without a callback is cancelled; both are
// counted in `unscripted`.
#include "common/msg_box.h"

#include <QList>
#include <QString>

#include <functional>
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
    // The other dialogs: each callback answers its kind (unset: Cancel).
    std::function<std::optional<FileAnswer>(const FileRequest &)> onFile;
    std::function<std::optional<QString>(const FolderRequest &)> onFolder;
    std::function<std::optional<QFont>(const FontRequest &)> onFont;
    std::function<std::optional<QColor>(const ColourRequest &)> onColour;
    std::function<std::optional<ChoiceAnswer>(const ChoiceRequest &)> onChoice;
    // Sets up request.printer and returns whether the dialog was confirmed.
    std::function<bool(const PrintRequest &)> onPrint;
    QList<FileRequest> fileRequests;
    QList<FolderRequest> folderRequests;
    QList<FontRequest> fontRequests;
    QList<ColourRequest> colourRequests;
    QList<ChoiceRequest> choiceRequests;
    QList<PrintRequest> printRequests;
    // Requests that found their queue empty or no callback.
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

    std::optional<FileAnswer> file(const FileRequest &request) override {
        fileRequests.append(request);
        return answer(onFile, request);
    }
    std::optional<QString> folder(const FolderRequest &request) override {
        folderRequests.append(request);
        return answer(onFolder, request);
    }
    std::optional<QFont> font(const FontRequest &request) override {
        fontRequests.append(request);
        return answer(onFont, request);
    }
    std::optional<QColor> colour(const ColourRequest &request) override {
        colourRequests.append(request);
        return answer(onColour, request);
    }
    std::optional<ChoiceAnswer> choice(const ChoiceRequest &request) override {
        choiceRequests.append(request);
        return answer(onChoice, request);
    }
    bool print(const PrintRequest &request) override {
        printRequests.append(request);
        if (onPrint)
            return onPrint(request);
        ++unscripted;
        return false;
    }

    // Texts of all message boxes seen, in order (handy for QCOMPARE).
    QStringList messageTexts() const {
        QStringList out;
        for (const MsgRequest &r : messages)
            out << r.text;
        return out;
    }

private:
    template <typename Callback, typename Request>
    auto answer(const Callback &callback, const Request &request) -> decltype(callback(request)) {
        if (callback)
            return callback(request);
        ++unscripted;
        return std::nullopt;
    }

    Prompter *m_previous;
};

} // namespace qd
