# What an installation holds and where (FHS, Debian's games layout): the client and the hall in
# games/, their shipped files in share/games/tolvane/, the optional modules in a private folder of
# lib/, the server in sbin/ with its service unit, user and example settings. Relative
# directories are taken under the prefix at install time, so `cmake --install BUILD --prefix DIR`
# gives a whole installation in DIR (the install test does); debian/rules gives /etc and /lib.
include(GNUInstallDirs)
set(TOLVANE_INSTALL_GAMESDIR "games" CACHE STRING "The client and the hall")
set(TOLVANE_INSTALL_GAMEDATADIR "${CMAKE_INSTALL_DATADIR}/games/tolvane" CACHE STRING
    "The client's shipped files: client/ (chat.txt) and the shared sounds in common/")
set(TOLVANE_INSTALL_MODULEDIR "${CMAKE_INSTALL_LIBDIR}/tolvane" CACHE STRING
    "The client's optional modules (web engine, sound output)")
set(TOLVANE_INSTALL_SYSTEMDUNITDIR "lib/systemd/system" CACHE STRING "systemd system units")
set(TOLVANE_INSTALL_SYSUSERSDIR "lib/sysusers.d" CACHE STRING "systemd-sysusers files")

function(tolvane_full_path out dir)
    if(IS_ABSOLUTE "${dir}")
        set(${out} "${dir}" PARENT_SCOPE)
    else()
        set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
    endif()
endfunction()

# The client finds its files relative to its own folder (platform/ProgramDir.cpp).
tolvane_full_path(games_full "${TOLVANE_INSTALL_GAMESDIR}")
tolvane_full_path(data_full "${TOLVANE_INSTALL_GAMEDATADIR}/client")
tolvane_full_path(modules_full "${TOLVANE_INSTALL_MODULEDIR}")
file(RELATIVE_PATH data_from_programs "${games_full}" "${data_full}")
file(RELATIVE_PATH modules_from_programs "${games_full}" "${modules_full}")
set_property(SOURCE platform/ProgramDir.cpp APPEND PROPERTY COMPILE_DEFINITIONS
             TOLVANE_DATA_FROM_PROGRAMS="${data_from_programs}"
             TOLVANE_MODULES_FROM_PROGRAMS="${modules_from_programs}")

# Everything installed, to build it alone (debian/rules).
add_custom_target(tolvane_installed)

# The player's package: the hall starts the client.
install(TARGETS tolvane vexo-hall tolvane-replay RUNTIME DESTINATION ${TOLVANE_INSTALL_GAMESDIR})
set(modules tolvane_soundoutput)
if(TARGET tolvane_webengine)
    list(APPEND modules tolvane_webengine)
endif()
install(TARGETS ${modules} LIBRARY DESTINATION ${TOLVANE_INSTALL_MODULEDIR})
add_dependencies(tolvane_installed tolvane vexo-hall tolvane-replay ${modules})
install(FILES chat/chat.txt dist/rules.html DESTINATION ${TOLVANE_INSTALL_GAMEDATADIR}/client)
install(DIRECTORY common/ DESTINATION ${TOLVANE_INSTALL_GAMEDATADIR}/common
        FILES_MATCHING PATTERN "*.wav")
install(FILES dist/org.tolvane.Tolvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES dist/org.tolvane.Tolvane.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 48 64 128 256)
    install(FILES resources/icons/org.tolvane.Tolvane-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME org.tolvane.Tolvane.png)
endforeach()
install(FILES resources/icons/org.tolvane.Tolvane.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES dist/man/tolvane.6 dist/man/vexo-hall.6 dist/man/tolvane-replay.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# The operator's package: the server (and the moderation tool once there is one) as a service.
foreach(program tolvane-server tolvane-admin)
    if(TARGET ${program})
        install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_SBINDIR})
        install(FILES dist/man/${program}.8 DESTINATION ${CMAKE_INSTALL_MANDIR}/man8)
        add_dependencies(tolvane_installed ${program})
    endif()
endforeach()
set(TOLVANE_SERVER_PROGRAM "${CMAKE_INSTALL_FULL_SBINDIR}/tolvane-server")
configure_file(dist/systemd/tolvane-server.service.in
               ${CMAKE_BINARY_DIR}/dist/tolvane-server.service @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/dist/tolvane-server.service
        DESTINATION ${TOLVANE_INSTALL_SYSTEMDUNITDIR})
install(FILES dist/systemd/tolvane-server.sysusers DESTINATION ${TOLVANE_INSTALL_SYSUSERSDIR}
        RENAME tolvane-server.conf)
install(FILES server/examples/server.conf DESTINATION ${CMAKE_INSTALL_SYSCONFDIR}/tolvane)
install(FILES dist/logrotate/tolvane-server DESTINATION ${CMAKE_INSTALL_SYSCONFDIR}/logrotate.d)
# What a Prometheus and a Grafana are given (server/README.md "Monitoring").
install(FILES dist/monitoring/tolvane-alerts.yml dist/monitoring/tolvane-dashboard.json
        DESTINATION ${CMAKE_INSTALL_DATADIR}/tolvane-server/monitoring)
