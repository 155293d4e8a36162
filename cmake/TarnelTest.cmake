# SPDX-License-Identifier: GPL-3.0-or-later
# tarnel_add_test(NAME name SOURCES ... LIBS ...): one QtTest executable registered with CTest.
# Every test runs on the offscreen platform and with its own settings locations, so a test never
# needs a display and never touches the user's stores.
#
# In the Windows cross build (cmake/TarnelWine.cmake) every test program is built, and those named
# in TARNEL_WINE_SUITES run under Wine with the label "wine". In the Linux build a test that links
# no QtWidgets, directly or through its libraries, gets the label "logic": the sanitizer run
# (scripts/run-sanitizer-tests) builds and runs those.

# Sets `out` to TRUE when `target` links Qt's Widgets module through any chain of libraries.
function(tarnel_links_widgets target out)
    set(${out} FALSE PARENT_SCOPE)
    set(pending ${target})
    set(seen)
    while(pending)
        list(POP_FRONT pending current)
        if(current IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${current})
        if(current MATCHES "^Qt[0-9]*::Widgets$")
            set(${out} TRUE PARENT_SCOPE)
            return()
        endif()
        if(NOT TARGET ${current})
            continue()
        endif()
        get_target_property(aliased ${current} ALIASED_TARGET)
        if(aliased)
            list(APPEND pending ${aliased})
            continue()
        endif()
        get_target_property(links ${current} LINK_LIBRARIES)
        get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
        foreach(link IN LISTS links interface)
            if(link MATCHES "-NOTFOUND$")
                continue()
            elseif(link MATCHES "\\$<")
                # A generator expression: the target names inside it count.
                string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*::[A-Za-z0-9_]+|[A-Za-z_][A-Za-z0-9_]+"
                    names "${link}")
                list(APPEND pending ${names})
            else()
                list(APPEND pending ${link})
            endif()
        endforeach()
    endwhile()
endfunction()

# Labels test `name` "logic" when its program links no widgets; run once the directory's
# CMakeLists is through, so links added after tarnel_add_test count too.
function(tarnel_label_logic name)
    tarnel_links_widgets(${name} widgets)
    if(NOT widgets)
        set_property(TEST ${name} APPEND PROPERTY LABELS logic)
    endif()
endfunction()

function(tarnel_add_test)
    cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE Qt6::Test ${T_LIBS})
    set(fixtures "${PROJECT_SOURCE_DIR}/../shared/fixtures")
    if(TARNEL_WINDOWS_UNDER_WINE)
        set(fixtures "Z:${fixtures}") # the host's root as Wine shows it
    endif()
    target_compile_definitions(${T_NAME} PRIVATE TARNEL_FIXTURES_DIR="${fixtures}")
    target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    if(TARNEL_WINDOWS_UNDER_WINE)
        if(T_NAME IN_LIST TARNEL_WINE_SUITES)
            add_test(NAME ${T_NAME} COMMAND ${T_NAME})
            set_tests_properties(${T_NAME} PROPERTIES
                # File work under Wine is several times slower (the damaged-table corpus).
                ENVIRONMENT "${TARNEL_WINE_TEST_ENVIRONMENT}" LABELS wine TIMEOUT 900)
            if(T_NAME IN_LIST TARNEL_WINE_REGISTRY_SUITES)
                set_tests_properties(${T_NAME} PROPERTIES RESOURCE_LOCK wine-registry)
            endif()
        endif()
        return()
    endif()
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set_tests_properties(${T_NAME} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}-config"
        TIMEOUT 300)
    # EVAL puts the name in now; a deferred call reads its variables only when it runs.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL tarnel_label_logic [[${T_NAME}]])")
endfunction()
