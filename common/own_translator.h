#pragma once
// The platform layer words its own few messages (why a file could not be read) in English through
// QCoreApplication::translate, as it cannot see the string table. This translator answers those
// from the table's own ids, so the messages follow the interface language like every other text.

namespace qd {

// Installs the translator once (later calls do nothing); it looks each text up anew, so a change
// of language needs no reinstall. Does nothing before the application object exists.
void installOwnTranslator();

} // namespace qd
