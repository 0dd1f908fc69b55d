# Fails when a source file of one folder includes a header of a folder it does not use (directly
# or through another folder). The graphs: TOLVANE_USES_<folder> in CMakeLists.txt for the client,
# TOLVANE_SERVER_USES_<room> in server/CMakeLists.txt for the server's rooms. A server room is
# named by its path (`server/table`), the server's top by `server`.
# cmake -DLAYER=<folder> -DALLOWED=<folders it sees;...> -DLAYERS=<all folders;...>
#       -DSOURCE_DIR=<dir> -DSTAMP=<file> -P CheckLayerIncludes.cmake
cmake_minimum_required(VERSION 3.25)
file(GLOB files ${SOURCE_DIR}/${LAYER}/*.cpp ${SOURCE_DIR}/${LAYER}/*.h)
set(faults "")
foreach(file ${files})
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
    foreach(line ${lines})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]+)/([^\"]*)\".*" "\\1;\\2" parts
                             "${line}")
        list(GET parts 0 folder)
        list(GET parts 1 header)
        if(folder STREQUAL "server" AND header MATCHES "^([^/]+)/(.*)$")
            set(folder "server/${CMAKE_MATCH_1}")
            set(header "${CMAKE_MATCH_2}")
        endif()
        if(folder IN_LIST LAYERS AND NOT folder IN_LIST ALLOWED)
            file(RELATIVE_PATH shown ${SOURCE_DIR} ${file})
            string(APPEND faults "  ${shown} includes ${folder}/${header}: ${LAYER} does not use ${folder}\n")
        endif()
    endforeach()
endforeach()
if(faults)
    message(FATAL_ERROR "Includes outside the folders used (a folder may include only itself and "
                        "the folders it uses; see docs/architecture.md):\n${faults}")
endif()
file(TOUCH ${STAMP})
