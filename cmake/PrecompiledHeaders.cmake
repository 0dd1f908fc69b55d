# Precompiled headers. The Qt and standard headers below are much of what a file of ours costs to
# compile (under the sanitizers about half of a small file's time). Each is compiled once per
# build tree by a host target and reused by every target of its kind: REUSE_FROM needs the same
# compiler options, which every target of a tree shares, and the definitions the headers look
# at (Qt's QT_<MODULE>_LIB among them), so every target of a kind links the host's Qt modules
# (GCC refuses a header otherwise and says so, -Winvalid-pch). Included last, once every target
# exists.
option(TOLVANE_PCH "Precompile the common Qt headers (cmake/PrecompiledHeaders.cmake)" ON)
if(NOT TOLVANE_PCH)
    return()
endif()

set(TOLVANE_PCH_STD <array> <cstdint> <functional> <memory> <optional> <vector>)
set(TOLVANE_PCH_CLIENT <QObject> <QString> <QByteArray> <QTimer> <QWidget> <QLabel> <QPixmap>
                       <QTcpSocket> ${TOLVANE_PCH_STD})
set(TOLVANE_PCH_SERVER <QObject> <QString> <QByteArray> <QTimer> <QHash> <QHostAddress>
                       ${TOLVANE_PCH_STD})
set(TOLVANE_PCH_TESTS ${TOLVANE_PCH_CLIENT} <QCoreApplication> <QFile> <QTemporaryDir>
                      <QTcpServer> <gtest/gtest.h>)

# ccache caches a file compiled with a precompiled header only when told that the header's
# definitions and time macros are safe to share, and (GCC) given the header's name when it
# preprocesses. clang's header must not record the times of the files in it: one from the cache,
# built in another checkout, would be refused.
function(tolvane_pch_for_ccache target)
    if(TOLVANE_CCACHE)
        set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER
            "${CMAKE_COMMAND};-E;env;CCACHE_SLOPPINESS=pch_defines,time_macros;${TOLVANE_CCACHE}")
    endif()
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -fpch-preprocess)
    elseif(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
    endif()
endfunction()

# tolvane_share_pch(HOST <target> HEADERS <header>... QT <Qt target>... TARGETS <target>...):
# the host compiles the headers, the other targets that exist reuse them; all link the Qt modules
# given.
function(tolvane_share_pch)
    cmake_parse_arguments(P "" "HOST" "HEADERS;QT;TARGETS" ${ARGN})
    if(NOT TARGET ${P_HOST})
        return()
    endif()
    target_precompile_headers(${P_HOST} PRIVATE ${P_HEADERS})
    target_link_libraries(${P_HOST} PRIVATE ${P_QT})
    tolvane_pch_for_ccache(${P_HOST})
    foreach(target ${P_TARGETS})
        if(TARGET ${target} AND NOT target STREQUAL P_HOST)
            target_precompile_headers(${target} REUSE_FROM ${P_HOST})
            target_link_libraries(${target} PRIVATE ${P_QT})
            tolvane_pch_for_ccache(${target})
        endif()
    endforeach()
endfunction()

# The executables and static libraries defined in a folder and the folders under it.
function(tolvane_targets_under dir out)
    set(found)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "EXECUTABLE" OR type STREQUAL "STATIC_LIBRARY")
            list(APPEND found ${target})
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir ${subdirs})
        tolvane_targets_under(${subdir} more)
        list(APPEND found ${more})
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# The client's folders (rules and wire, small and without widgets, compile as they are), and the
# hall beside them.
set(client_targets)
foreach(layer ${TOLVANE_LAYERS})
    list(APPEND client_targets tolvane_${layer})
endforeach()
list(APPEND client_targets vexo_hall_core)
tolvane_share_pch(HOST tolvane_platform HEADERS ${TOLVANE_PCH_CLIENT} QT ${TOLVANE_CLIENT_QT}
                  TARGETS ${client_targets})

# The server's rooms, hosted by the lowest with Qt Network (loop and storage, below it, compile as
# they are: they cannot reuse from a library that links them).
tolvane_share_pch(HOST tolvane_server_base HEADERS ${TOLVANE_PCH_SERVER} QT Qt6::Core Qt6::Network
                  TARGETS tolvane_server_table tolvane_server_session tolvane_server_cluster
                          tolvane_server_ops tolvane_server_core)

# The test programs and their shared parts.
if(TOLVANE_TESTS)
    tolvane_targets_under(${CMAKE_SOURCE_DIR}/tests test_targets)
    tolvane_share_pch(HOST tolvane_test_main HEADERS ${TOLVANE_PCH_TESTS} QT ${TOLVANE_CLIENT_QT}
                      TARGETS ${test_targets})
endif()
