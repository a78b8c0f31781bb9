#pragma once
// Accounts named by a test for writing its mirror file: "user@domain" split into its parts.
#include <QString>

namespace mdlNtAutorise {

// The part before the first at sign; the whole text when it has none; "" for "".
QString GetLoginUser(const QString &Login);
// The part after the first at sign; "localhost" when it has none; "" for "".
QString GetLoginDomain(const QString &Login);

} // namespace mdlNtAutorise
