#pragma once
// Path helpers of the common module.
#include <QString>

namespace mdlCommonFunction {

// Path with a trailing '/' when it is not empty and lacks one; "" for "".
QString AddBackslash(const QString &Path);
// The name before its last dot (a final dot is not seen); "" when there is none.
QString StripExtension(const QString &FileName);
// The program folder: the folder of the executable, or the environment variable QUADRELL_HOME
// when it is set. No trailing '/'.
QString AppPath();

} // namespace mdlCommonFunction
