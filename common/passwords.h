#pragma once
// The built-in passwords of test and result files: settings of the build (CMake cache variables
// QD_TEST_FILE_PASSWORD, QD_RESULT_FILE_PASSWORD). Every caller passes them to CryptAPI explicitly.
#include "common/passwords_config.h"

#include <QString>

namespace qd {

inline QString testFilePassword() {
    return QString::fromUtf8(QD_TEST_FILE_PASSWORD_VALUE);
}

inline QString resultFilePassword() {
    return QString::fromUtf8(QD_RESULT_FILE_PASSWORD_VALUE);
}

} // namespace qd
