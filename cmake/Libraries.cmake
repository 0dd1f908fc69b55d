# Every static library of the tree (TOLVANE_ALL_LIBRARIES), once every target exists.
function(tolvane_static_libraries dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    set(found)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "STATIC_LIBRARY")
            list(APPEND found ${target})
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir ${subdirs})
        tolvane_static_libraries(${subdir} more)
        list(APPEND found ${more})
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# Each library compiles as one file: its headers are read once, not once per batch of eight.
# The tests and programs keep batches of eight (their file-local names repeat across files).
# The fuzz preset, without unity builds, still proves that every file builds on its own.
tolvane_static_libraries(${CMAKE_SOURCE_DIR} TOLVANE_ALL_LIBRARIES)
set_target_properties(${TOLVANE_ALL_LIBRARIES} PROPERTIES UNITY_BUILD_BATCH_SIZE 0)
