/*
 * Fills three entries of the editor's window table with functions that run an import dialog
 * modally. Each run points the shared import target at the given test, opens the window, and
 * empties the target when the window is gone.
 */
#include "editor/exchange/install_windows.h"

#include "common/mdlLanguage.h"
#include "editor/exchange/frmImport.h"
#include "editor/exchange/frmImport_CSV.h"
#include "editor/exchange/frmIntelliImport.h"
#include "editor/exchange/import_target.h"
#include "editor/main/frmmain.h"
#include "editor/model/test_model.h"
#include "editor/settings/editor_windows.h"

namespace qd::exchange {

namespace {

// While a window is open its target is the owner's open test; afterwards nothing.
class Bound {
public:
    // The functions keep owner and test by address, so both must outlive this object.
    Bound(QWidget *owner, qd::editor::TestModel &test) {
        ImportTarget &t = importTarget();
        t.openAsNewTest = [owner, &test](QWidget *, const qd::xml::Document &doc) {
            // A main window may refuse by returning false; for another kind of owner the document
            // is replaced at once, without a question.
            if (auto *main = qobject_cast<::editor::frmmain *>(owner))
                return main->OpenAsNewTest(doc);
            test.replaceDocument(doc, QString(), mdlLanguage::GetLangString(190));
            return true;
        };
        t.testIsOpen = [owner, &test] {
            if (auto *main = qobject_cast<::editor::frmmain *>(owner))
                return main->TestIsOpen;
            return test.isOpen();
        };
        t.appendToOpenTest = [&test](const std::function<void(qd::xml::Node)> &append) {
            append(test.document().documentElement().child(u"questions"));
            test.markChanged(qd::editor::Change::Questions);
            return test.questionCount();
        };
    }
    ~Bound() { importTarget() = {}; }
    Bound(const Bound &) = delete;
    Bound &operator=(const Bound &) = delete;
};

template <typename Window> void showModal(QWidget *owner, qd::editor::TestModel &test) {
    // Declared before the window and so destroyed after it: the target stays usable even while the
    // window is being torn down.
    const Bound bound(owner, test);
    Window window(owner);
    window.exec();
}

} // namespace

void installImportWindows() {
    auto &windows = qd::editor::editorWindows();
    windows.importOld = &showModal<::editor::frmImport>;
    windows.importCsv = &showModal<::editor::frmImport_CSV>;
    windows.intelliImport = &showModal<::editor::frmIntelliImport>;
}

} // namespace qd::exchange
