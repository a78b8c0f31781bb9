/*
 * Replaces g_oTest with the file's test and checks it only once it has loaded.
 */
#include "client/taking/mdlCommonFunction.h"

#include "common/TestFile.h"

namespace mdlCommonFunction {

bool OpenTest(const QString &path) {
    g_oTest = qd::xml::Document();
    if (!qd::loadTestFile(g_oTest, path).ok())
        return false;
    return CheckOpenedTest();
}

} // namespace mdlCommonFunction
