#include "common/mdlNtAutorise.h"

namespace mdlNtAutorise {

QString GetLoginUser(const QString &Login) {
    const qsizetype at = Login.indexOf(u'@');
    return at < 0 ? Login : Login.left(at);
}

QString GetLoginDomain(const QString &Login) {
    if (Login.isEmpty())
        return {};
    const qsizetype at = Login.indexOf(u'@');
    return at < 0 ? QStringLiteral("localhost") : Login.mid(at + 1);
}

} // namespace mdlNtAutorise
