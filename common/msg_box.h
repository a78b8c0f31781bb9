#pragma once
// The one seam for every dialog of the three programs: message and input boxes, and the file,
// folder, font, colour, choice and print requests. Texts come by string-table id; a test
// installs a Prompter and answers them without a display.
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QPrinter;
class QWidget;

namespace qd {

enum class MsgIcon { None, Critical, Exclamation, Information, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MsgResult { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

struct MsgRequest {
    QString text;
    QString title;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    int textId = 0; // 0 when the text was not taken from the string table
    int titleId = 0;
};

struct InputRequest {
    QString prompt;
    QString title;
    QString defaultText;
    bool password = false; // typed characters shown as '*'
    int promptId = 0;
    int titleId = 0;
};

enum class FileKind { Open, Save };
struct FileRequest {
    FileKind kind = FileKind::Open;
    QWidget *owner = nullptr;
    QStringList nameFilters; // Qt's form: "Description (*.tst)"
    QString title;
    QString initDir;
};
struct FileAnswer {
    QString path;        // as typed or picked
    int filterIndex = 0; // the filter selected when the dialog closed
};

struct FolderRequest {
    QWidget *owner = nullptr;
    QString title;
    QString initDir;
};

struct FontRequest {
    QWidget *owner = nullptr;
    QFont initial;
};

struct ColourRequest {
    QWidget *owner = nullptr;
};

// A question of a program's own with two buttons and a check box.
struct ChoiceRequest {
    QWidget *owner = nullptr;
    QString caption;
    QString text;
    QString checkCaption;
    QString okCaption;
    QString cancelCaption;
};
struct ChoiceAnswer {
    bool ok = false;      // the first button (else the second)
    bool checked = false; // the check box was ticked
};

// The print dialog, or its page set-up, on `printer`: a confirmed answer leaves the choice (the
// printer or file, the pages, the copies) in the printer.
struct PrintRequest {
    QWidget *owner = nullptr;
    QPrinter *printer = nullptr;
    bool pageSetup = false;
    int minPage = 1;
    int maxPage = 9999;
};

// Answers dialogs in place of the user. nullopt means Cancel (for a choice: the window closed
// without a button). A prompter written for the boxes alone cancels every other dialog.
class Prompter {
public:
    virtual ~Prompter() = default;
    virtual MsgResult message(const MsgRequest &request) = 0;
    virtual std::optional<QString> input(const InputRequest &request) = 0;
    virtual std::optional<FileAnswer> file(const FileRequest &) { return std::nullopt; }
    virtual std::optional<QString> folder(const FolderRequest &) { return std::nullopt; }
    virtual std::optional<QFont> font(const FontRequest &) { return std::nullopt; }
    virtual std::optional<QColor> colour(const ColourRequest &) { return std::nullopt; }
    virtual std::optional<ChoiceAnswer> choice(const ChoiceRequest &) { return std::nullopt; }
    // True when confirmed.
    virtual bool print(const PrintRequest &) { return false; }
};

// What pressing Enter gives: the box's first button.
MsgResult defaultAnswer(MsgButtons buttons);

// Installs a prompter (nullptr: real dialogs again). Returns the previous one.
Prompter *setPrompter(Prompter *prompter);
// The installed prompter, or nullptr: a dialog with a window of its own asks it first and shows
// its window only when there is none.
Prompter *prompter();

// A window title without control characters (each run becomes one blank, ends trimmed).
QString titleText(const QString &title);
// A box whose text and title are string-table ids (title 0: the program's title).
MsgResult msgBox(int textId, MsgIcon icon, MsgButtons buttons = MsgButtons::Ok, int titleId = 0,
                 QWidget *parent = nullptr);
// A box with texts already made (formatted texts, fixed texts).
MsgResult msgBoxText(const QString &text, MsgIcon icon, MsgButtons buttons, const QString &title,
                     QWidget *parent = nullptr, int textId = 0, int titleId = 0);
// An input box; nullopt on Cancel.
std::optional<QString> inputBox(int promptId, int titleId, const QString &defaultText = {},
                                bool password = false, QWidget *parent = nullptr);
std::optional<QString> inputBoxText(const InputRequest &request, QWidget *parent = nullptr);
// A folder chosen in the system's folder dialog; nullopt on Cancel.
std::optional<QString> folderBox(const FolderRequest &request);

} // namespace qd
