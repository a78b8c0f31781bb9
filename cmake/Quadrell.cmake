# qd_platform_module(<name> [DEPS <targets>...])
#   A static library qd_<name> from the .cpp files of the current folder (platform/<name>/),
#   added to qd_platform. Include paths: the repository root, so code writes
#   #include "platform/xml/xml.h".
function(qd_platform_module name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
         ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    add_library(qd_${name} STATIC ${_src})
    target_include_directories(qd_${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(qd_${name} PUBLIC ${ARG_DEPS})
    target_link_libraries(qd_platform INTERFACE qd_${name})
endfunction()

# qd_test(<name> SOURCES <files>... LIBS <targets>... [TIMEOUT <seconds>])
#   A QtTest executable test_<name>, registered with CTest. Runs offscreen with its own
#   XDG_CONFIG_HOME (under the build tree) and XDG_RUNTIME_DIR, so tests never touch the user's
#   settings or running programs. TIMEOUT: the time limit of a test that needs more than the
#   default 60 seconds (outside tools, many processes, real waits).
function(qd_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    add_executable(test_${name} ${ARG_SOURCES})
    target_link_libraries(test_${name} PRIVATE Qt6::Test ${ARG_LIBS})
    target_include_directories(test_${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
    target_compile_definitions(test_${name} PRIVATE
        QD_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data"
        QD_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        QD_BINARY_DIR="${CMAKE_BINARY_DIR}")
    set_target_properties(test_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_test(NAME ${name} COMMAND test_${name})
    qd_test_environment(${name} offscreen)
    if(ARG_TIMEOUT)
        qd_test_timeout(${name} ${ARG_TIMEOUT})
    endif()
endfunction()

# qd_test_timeout(<test> <seconds>)
#   The time limit of a registered test; the sanitizers' builds run slower and get three times as
#   long.
function(qd_test_timeout name seconds)
    if(QD_SANITIZE)
        math(EXPR seconds "${seconds} * 3")
    endif()
    set_tests_properties(${name} PROPERTIES TIMEOUT ${seconds})
endfunction()

# qd_test_environment(<test> <platform>)
#   Gives a registered test the display platform (offscreen, xcb), a settings and runtime folder
#   of its own (the runtime folder private to the user, as the XDG rules ask) and the default time
#   limit of 60 seconds.
function(qd_test_environment name platform)
    set(_home ${CMAKE_BINARY_DIR}/test-home/${name})
    # Socket paths must fit in 108 bytes, so the runtime folder lives under a short /tmp path,
    # one per build tree and test.
    string(MD5 _tree "${CMAKE_BINARY_DIR}")
    string(SUBSTRING "${_tree}" 0 8 _tree)
    set(_runtime /tmp/qd-${_tree}/${name})
    file(MAKE_DIRECTORY ${_home}/config ${_runtime})
    file(CHMOD /tmp/qd-${_tree} ${_runtime} ${_home} ${_home}/config
         DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=${platform};XDG_CONFIG_HOME=${_home}/config;XDG_RUNTIME_DIR=${_runtime}")
    qd_test_timeout(${name} 60)
endfunction()
