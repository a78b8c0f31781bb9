# The two built-in file passwords. All three programs must be built with the same values, or they
# cannot read each other's test and result files.
set(QD_TEST_FILE_PASSWORD "goto end" CACHE STRING "Password of test files (.tst)")
set(QD_RESULT_FILE_PASSWORD "q =-4;" CACHE STRING "Password of result files (.rst)")

function(_qd_c_string out value)
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    set(${out} "${value}" PARENT_SCOPE)
endfunction()
_qd_c_string(QD_TEST_FILE_PASSWORD_C "${QD_TEST_FILE_PASSWORD}")
_qd_c_string(QD_RESULT_FILE_PASSWORD_C "${QD_RESULT_FILE_PASSWORD}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/passwords_config.h.in
               ${CMAKE_CURRENT_BINARY_DIR}/generated/common/passwords_config.h @ONLY)
target_include_directories(qd_common PUBLIC ${CMAKE_CURRENT_BINARY_DIR}/generated)
