# The one-definition check (tools/odr_check.sh configures a GCC tree with TOLVANE_ODR_CHECK and
# link-time optimisation): every static library of the tree linked whole into one object, so
# that GCC's link compares each type of one name across all of them and fails on two
# definitions that differ. Types of the client and of the server never meet in the programs we
# ship, but tools and tests mix them, and a clash there corrupts memory silently.

option(TOLVANE_ODR_CHECK "Add tolvane-odr-probe: every library linked whole under -Wodr" OFF)
if(NOT TOLVANE_ODR_CHECK)
    if(TOLVANE_TESTS)
        # The longest of the tests (a second tree, compiled by GCC): it starts first.
        add_test(NAME odr_link_check COMMAND ${CMAKE_SOURCE_DIR}/tools/odr_check.sh
                                             ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}-odr)
        set_tests_properties(odr_link_check PROPERTIES TIMEOUT 1800 COST 100000)
    endif()
    return()
endif()

# A relocatable link (-r) into one LTO object: GCC reads and merges every library's types, which is
# where -Wodr speaks, and then writes the merged object out instead of compiling the whole program
# to machine code (under a minute of a core saved, and no system libraries to resolve).
set(whole)
foreach(library ${TOLVANE_ALL_LIBRARIES})
    list(APPEND whole "$<TARGET_FILE:${library}>")
endforeach()
set(probe ${CMAKE_BINARY_DIR}/tolvane-odr-probe.o)
add_custom_command(
    OUTPUT ${probe}
    COMMAND ${CMAKE_CXX_COMPILER} -O0 -flto -Wodr -Werror=odr -Werror=lto-type-mismatch -r
            -flinker-output=rel -o ${probe} -Wl,--whole-archive ${whole} -Wl,--no-whole-archive
    DEPENDS ${TOLVANE_ALL_LIBRARIES}
    COMMENT "One-definition check over every library"
    VERBATIM)
add_custom_target(tolvane-odr-probe DEPENDS ${probe})
message(STATUS "One-definition probe over: ${TOLVANE_ALL_LIBRARIES}")
