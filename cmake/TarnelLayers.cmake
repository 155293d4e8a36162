# SPDX-License-Identifier: GPL-3.0-or-later
# tarnel_publish_folder(TARGET folder): `target` publishes only the headers of its own source
# folder as an include root. Includes name the folder ("data/dataset.h", "core/filewalk.h"), so
# each library gets a root of its own in the build tree holding links to just its folder's
# headers (not its subfolders, which are libraries of their own): a library sees the headers of
# itself and of the libraries it links, and an include that runs upward or sideways (shell/
# naming windows/) fails to build instead of compiling by accident.
#
# `folder` is the path below the top of the sources; the part the includes name starts after the
# program's folder (dbeditor/, swapwright/, pinmark/), or at the top for common/.
function(tarnel_publish_folder target folder)
    if(folder MATCHES "^(dbeditor|swapwright|pinmark)/(.+)$")
        set(named ${CMAKE_MATCH_2})
    else()
        set(named ${folder})
    endif()
    set(root ${CMAKE_BINARY_DIR}/include-roots/${target})
    file(REMOVE_RECURSE ${root})
    file(MAKE_DIRECTORY ${root}/${named})
    # A header added later makes CMake run again and link it too.
    file(GLOB headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.h)
    foreach(header IN LISTS headers)
        get_filename_component(name ${header} NAME)
        file(CREATE_LINK ${header} ${root}/${named}/${name} SYMBOLIC)
    endforeach()
    target_include_directories(${target} PUBLIC ${root})
endfunction()
