# SPDX-License-Identifier: GPL-3.0-or-later
# tarnel_windows_resource(TARGET name DESCRIPTION text [VERSION a.b.c.d]): gives a Windows
# program its icon (common/resources/tarnel.ico) and a version resource, the file version being
# the project's version unless VERSION says otherwise. The description stays ASCII, as the
# resource compiler reads the script in its own code page. Nothing off Windows.
function(tarnel_windows_resource)
    if(NOT WIN32)
        return()
    endif()
    cmake_parse_arguments(TARNEL_RC "" "TARGET;DESCRIPTION;VERSION" "" ${ARGN})
    if(NOT TARNEL_RC_VERSION)
        set(TARNEL_RC_VERSION ${PROJECT_VERSION})
    endif()
    # FILEVERSION takes four numbers; missing parts are 0.
    string(REPLACE "." ";" parts "${TARNEL_RC_VERSION}")
    list(LENGTH parts count)
    while(count LESS 4)
        list(APPEND parts 0)
        math(EXPR count "${count} + 1")
    endwhile()
    string(REPLACE ";" "," TARNEL_RC_VERSION_COMMAS "${parts}")
    set(TARNEL_RC_ICON "${PROJECT_SOURCE_DIR}/common/resources/tarnel.ico")
    set(rc "${CMAKE_CURRENT_BINARY_DIR}/${TARNEL_RC_TARGET}.rc")
    configure_file("${PROJECT_SOURCE_DIR}/cmake/programresource.rc.in" "${rc}" @ONLY)
    target_sources(${TARNEL_RC_TARGET} PRIVATE "${rc}")
    # A new icon rebuilds the resource.
    set_property(SOURCE "${rc}" APPEND PROPERTY OBJECT_DEPENDS "${TARNEL_RC_ICON}")
endfunction()
