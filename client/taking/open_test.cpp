#include "client/taking/mdlCommonFunction.h"

#if __has_include("common/CryptAPI.h")
#include "common/CryptAPI.h"
#include "common/Passwords.h"
#define QD_HAVE_CIPHER 1
#endif

namespace mdlCommonFunction {

bool OpenTest(const QString &path) {
    g_oTest = qd::xml::Document();
#ifdef QD_HAVE_CIPHER
    CryptAPI crypt;
    const QString text = crypt.DecryptFile(path, qd::testFilePassword());
    return OpenTestText(text);
#else
    Q_UNUSED(path);
    return false;
#endif
}

} // namespace mdlCommonFunction
