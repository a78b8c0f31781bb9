/*
 * Reads the stored text as a decimal number, blanks around it ignored, then asks for the code page
 * really in force afterwards.
 */
#include "common/code_page_setting.h"

#include "platform/codepage/codepage.h"
#include "platform/settings/settings.h"

namespace qd {

int applyCodePageSetting() {
    if (const auto stored =
            settings::value(QStringLiteral("Language"), QStringLiteral("CodePage"))) {
        bool ok = false;
        const int cp = stored->trimmed().toInt(&ok);
        if (ok)
            codepage::setCurrent(cp);
    }
    return codepage::current();
}

} // namespace qd
