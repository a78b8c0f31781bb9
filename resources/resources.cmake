# Built-in resources compiled into qd_common (included from common/CMakeLists.txt).
#
# The string table is embedded as bytes in a generated source and parsed once at first lookup.
# The RTF documents among its texts are separate files; one that does not exist yet leaves its
# id without text (the string-table tests report it) instead of breaking the build.

set(_qd_res ${CMAKE_SOURCE_DIR}/resources)
set(_qd_table ${_qd_res}/strings/ru.tsv)
set(_qd_own_table ${_qd_res}/strings/own.tsv)
set(_qd_rtf_ids 50 51 55 56 60)

# Re-checked at every build, so a template file that appears or goes away regenerates the table.
file(GLOB _qd_templates CONFIGURE_DEPENDS ${_qd_res}/templates/*.rtf)
set(_qd_rtf_present "")
set(_qd_rtf_deps "")
foreach(id IN LISTS _qd_rtf_ids)
    set(_file ${_qd_res}/templates/${id}.rtf)
    if(_file IN_LIST _qd_templates)
        list(APPEND _qd_rtf_present ${id})
        list(APPEND _qd_rtf_deps ${_file})
    endif()
endforeach()
# In the command line, so that a file appearing or going away reruns the step.
list(JOIN _qd_rtf_present "," _qd_rtf_present)

set(_qd_generated ${CMAKE_BINARY_DIR}/generated/resources/string_data.cpp)
add_custom_command(
    OUTPUT ${_qd_generated}
    COMMAND ${CMAKE_COMMAND} -DOUT=${_qd_generated} -DTABLE=${_qd_table}
            -DOWN_TABLE=${_qd_own_table}
            -DTEMPLATE_DIR=${_qd_res}/templates "-DRTF_IDS=${_qd_rtf_present}"
            -P ${_qd_res}/strings/embed.cmake
    DEPENDS ${_qd_table} ${_qd_own_table} ${_qd_rtf_deps} ${_qd_res}/strings/embed.cmake
    COMMENT "Embedding the built-in string table"
    VERBATIM)
target_sources(qd_common PRIVATE ${_qd_generated} ${_qd_res}/strings/string_data.h)

# Window icons and the logo (SVG), drawn through Qt's SVG module.
find_package(Qt6 REQUIRED COMPONENTS Svg)
target_sources(qd_common PRIVATE ${_qd_res}/icons/icons.qrc)
target_link_libraries(qd_common PUBLIC Qt6::Svg)

# The English translation library, language/English.dll beside the programs, made from its text
# table by our own resource writer. Leaks do not matter in a tool that ends at once.
add_executable(make_language_library ${_qd_res}/language/make_language_library.cpp)
target_link_libraries(make_language_library PRIVATE qd_common)
set_target_properties(make_language_library PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
file(GLOB _qd_en_templates CONFIGURE_DEPENDS ${_qd_res}/language/English/*.rtf)
set(QD_ENGLISH_DLL ${CMAKE_BINARY_DIR}/bin/language/English.dll CACHE INTERNAL "The English translation library")
add_custom_command(
    OUTPUT ${QD_ENGLISH_DLL}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:make_language_library> ${_qd_res}/language/English.tsv
            ${_qd_res}/language/English 1033 ${QD_ENGLISH_DLL}
    DEPENDS make_language_library ${_qd_res}/language/English.tsv ${_qd_en_templates}
    COMMENT "Making language/English.dll"
    VERBATIM)
add_custom_target(language_libraries ALL DEPENDS ${QD_ENGLISH_DLL})
