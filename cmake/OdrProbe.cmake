# The one-definition check (tools/odr_check.sh configures a GCC tree with TOLVANE_ODR_CHECK and
# link-time optimisation): every static library of the tree linked whole into one program, so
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

file(WRITE ${CMAKE_BINARY_DIR}/generated/OdrProbe.cpp "int main() { return 0; }\n")
add_executable(tolvane-odr-probe ${CMAKE_BINARY_DIR}/generated/OdrProbe.cpp)
# Linked normally for their own dependencies, and whole ahead of that, so that every object of
# every library takes part, not only what main() would pull in.
target_link_libraries(tolvane-odr-probe PRIVATE ${TOLVANE_ALL_LIBRARIES})
set(whole)
foreach(library ${TOLVANE_ALL_LIBRARIES})
    list(APPEND whole "$<TARGET_FILE:${library}>")
endforeach()
target_link_options(tolvane-odr-probe PRIVATE -Wodr -Werror=odr -Werror=lto-type-mismatch
                    LINKER:--whole-archive ${whole} LINKER:--no-whole-archive)
message(STATUS "One-definition probe over: ${TOLVANE_ALL_LIBRARIES}")
