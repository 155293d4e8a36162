# SPDX-License-Identifier: GPL-3.0-or-later
# tarnel_add_test(NAME name SOURCES ... LIBS ... [SCREEN WxH]): one QtTest executable registered
# with CTest. Every test runs on the offscreen platform and with its own settings locations, so a
# test never needs a display and never touches the user's stores. SCREEN gives the offscreen
# screen that size (the platform's own is 800x800). Window suites get the label "window", so
# they can run again under another font.
#
# tarnel_add_test_run(NAME name TARGET test SCREEN WxH [ARGS ...]): the same test program once
# more, on a screen of another size.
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
function(tarnel_label_logic name target)
    tarnel_links_widgets(${target} widgets)
    if(NOT widgets)
        set_property(TEST ${name} APPEND PROPERTY LABELS logic)
    endif()
endfunction()

function(tarnel_add_test)
    cmake_parse_arguments(T "" "NAME;SCREEN" "SOURCES;LIBS" ${ARGN})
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
    tarnel_register_run(${T_NAME} ${T_NAME} "${T_SCREEN}")
endfunction()

function(tarnel_add_test_run)
    cmake_parse_arguments(T "" "NAME;TARGET;SCREEN" "ARGS" ${ARGN})
    if(TARNEL_WINDOWS_UNDER_WINE)
        return()
    endif()
    tarnel_register_run(${T_NAME} ${T_TARGET} "${T_SCREEN}" ${T_ARGS})
endfunction()

function(tarnel_register_run name target screen)
    set(platform offscreen)
    if(screen)
        string(REPLACE "x" ";" extent ${screen})
        list(GET extent 0 width)
        list(GET extent 1 height)
        set(config "${CMAKE_CURRENT_BINARY_DIR}/${name}-screen.json")
        file(WRITE ${config} "{\"screens\": [{\"name\": \"${screen}\", \"x\": 0, \"y\": 0, "
             "\"width\": ${width}, \"height\": ${height}, \"logicalDpi\": 96}]}\n")
        set(platform "offscreen:configfile=${config}")
    endif()
    add_test(NAME ${name} COMMAND ${target} ${ARGN})
    set(labels)
    if(CMAKE_CURRENT_SOURCE_DIR MATCHES "/(windows|widgets|ui)$")
        set(labels window)
    endif()
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=${platform};XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/${name}-config"
        LABELS "${labels}" TIMEOUT 300)
    # EVAL puts the names in now; a deferred call reads its variables only when it runs.
    cmake_language(EVAL CODE
        "cmake_language(DEFER CALL tarnel_label_logic [[${name}]] [[${target}]])")
endfunction()
