#include "client/taking/mdlCommonFunction.h"

#include "common/CryptAPI.h"
#include "common/Passwords.h"

namespace mdlCommonFunction {

bool OpenTest(const QString &path) {
    g_oTest = qd::xml::Document();
    CryptAPI crypt;
    const std::optional<QByteArray> bytes = crypt.DecryptFileBytes(path, qd::testFilePassword());
    if (!bytes || !g_oTest.loadAnsi(*bytes))
        return false;
    return CheckOpenedTest();
}

} // namespace mdlCommonFunction
