#pragma once
// A main window of the editor with its boxes and dialogs answered by the test (header-only:
// the test links the editor).
#include "common/testdoc.h"
#include "editor/main/answer_tab_bar.h"
#include "editor/main/frmmain.h"
#include "editor/main/mdlCommonFunction.h"
#include "platform/settings/settings.h"
#include "support/scripted_prompter.h"

#include <QApplication>
#include <QList>
#include <QTest>

#include <memory>
#include <optional>

namespace editortest {

// Answers the open and save dialogs of `prompter` with the paths queued (empty string: Cancel).
class Dialogs {
public:
    explicit Dialogs(qd::ScriptedPrompter &prompter) {
        prompter.onFile = [this](const qd::FileRequest &r) -> std::optional<qd::FileAnswer> {
            requests << r;
            if (answers.isEmpty() || answers.first().isEmpty()) {
                if (!answers.isEmpty())
                    answers.removeFirst();
                return std::nullopt;
            }
            return qd::FileAnswer{answers.takeFirst(), 0};
        };
    }
    QStringList answers;
    QList<qd::FileRequest> requests;
};

struct Editor {
    Editor() {
        // No question about automatic updates comes up during a test.
        qd::settings::saveSetting(QStringLiteral("Admin"), QStringLiteral("autoupdate"),
                                  QStringLiteral("0"));
        qd::editor::openTest().setPath(QString());
        qd::editor::openTest().setTitle(QString());
        window = std::make_unique<editor::frmmain>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    ~Editor() {
        if (window && window->isVisible()) {
            // Leave without the closing question.
            window->TestIsOpen = false;
            window->close();
        }
    }
    editor::frmmain *operator->() const { return window.get(); }

    // New test (no test was open, so nothing is asked).
    void newTest() { window->Toolbar1_ButtonClick(1); }

    qd::ScriptedPrompter prompter;
    Dialogs dialogs{prompter};
    std::unique_ptr<editor::frmmain> window;
};

} // namespace editortest
