# SPDX-License-Identifier: GPL-3.0-or-later
# tarnel_add_test(NAME name SOURCES ... LIBS ...): one QtTest executable registered with CTest.
# Every test runs on the offscreen platform and with its own settings locations, so a test never
# needs a display and never touches the user's stores.
#
# In the Windows cross build (cmake/TarnelWine.cmake) every test program is built, and those named
# in TARNEL_WINE_SUITES run under Wine with the label "wine".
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
endfunction()
