# The target `make play` builds: the three programs and what they load beside them when they run
# (the client's modules, its phrases and sounds, the replay program its 历史 board starts), and
# nothing else, no test, tool or benchmark.
add_custom_target(programs)
add_dependencies(programs tolvane tolvane-server vexo-hall)
if(TARGET tolvane-replay)
    add_dependencies(programs tolvane-replay)
endif()
if(TARGET tolvane_common)
    add_dependencies(programs tolvane_common)
endif()
