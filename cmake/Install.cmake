# SPDX-License-Identifier: GPL-3.0-or-later
# Installation and the Debian package of both games.
#
#   cmake --install <build> [--prefix <dir>]    programs (in games/), the level (in
#                                               share/games/pellory), desktop entries,
#                                               metainfo, icons, man pages, docs,
#                                               copyright and changelog
#   cpack --config <build>/CPackConfig.cmake    pellory-quarrow_<version>_<arch>.deb
#
# Every rule is guarded by its target, so a configuration that leaves a game out
# (BUILD_PELLORY=OFF, BUILD_QUARROW=OFF) still installs and packages the rest.
include(GNUInstallDirs)

set(PQ_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(PQ_ICON_SIZES 16 32 48 64 128 256)
set(PQ_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/pellory-quarrow)
# PQ_INSTALL_GAMESDIR (the programs) and PQ_PELLORY_DATADIR (the level) come
# from InstallDirs.cmake.

find_program(PQ_GZIP gzip REQUIRED)

# pq_install_gzipped(<source> <destination> <name>)
# Installs <source> compressed as <destination>/<name> (a relative destination
# is under the prefix). `gzip -9n`, as Debian compresses documentation: the
# strongest level, and neither the source's name nor its time in the header, so
# the bytes depend on the contents alone. The compression happens while
# installing, into a scratch file named after the place being installed to
# (parallel installs cannot overwrite each other's), which is removed again.
function(pq_install_gzipped source destination name)
  install(CODE "
    set(pq_dest \"${destination}\")
    if(NOT IS_ABSOLUTE \"\${pq_dest}\")
      set(pq_dest \"\${CMAKE_INSTALL_PREFIX}/\${pq_dest}\")
    endif()
    string(MD5 pq_key \"\$ENV{DESTDIR}\${pq_dest}/${name}\")
    set(pq_scratch \"${CMAKE_BINARY_DIR}/packaging/gz-\${pq_key}\")
    file(MAKE_DIRECTORY \"\${pq_scratch}\")
    execute_process(COMMAND \"${PQ_GZIP}\" -9n -c \"${source}\"
                    OUTPUT_FILE \"\${pq_scratch}/${name}\" RESULT_VARIABLE pq_rc)
    if(NOT pq_rc EQUAL 0)
      message(FATAL_ERROR \"gzip -9n ${source}: \${pq_rc}\")
    endif()
    file(INSTALL DESTINATION \"\${pq_dest}\" TYPE FILE
         PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
         FILES \"\${pq_scratch}/${name}\")
    file(REMOVE_RECURSE \"\${pq_scratch}\")
  ")
endfunction()

# pq_install_man_page(<page>): installs a man page such as packaging/man/x.6
# as share/man/man6/x.6.gz; the section is the page's extension.
function(pq_install_man_page page)
  get_filename_component(name ${page} NAME)
  if(NOT name MATCHES "\\.([1-9])[a-z]*$")
    message(FATAL_ERROR "pq_install_man_page: ${page} does not end in a section number")
  endif()
  pq_install_gzipped(${page} ${CMAKE_INSTALL_MANDIR}/man${CMAKE_MATCH_1} ${name}.gz)
endfunction()

# Icons, metainfo and man page of one game; the desktop entry is the caller's,
# since Pellory's is filled in at install time.
function(pq_install_app_data app_id binary)
  install(FILES ${PQ_PACKAGING_DIR}/${app_id}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${PQ_PACKAGING_DIR}/icons/hicolor/scalable/apps/${app_id}.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  foreach(size IN LISTS PQ_ICON_SIZES)
    install(FILES ${PQ_PACKAGING_DIR}/icons/hicolor/${size}x${size}/apps/${app_id}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  pq_install_man_page(${PQ_PACKAGING_DIR}/man/${binary}.6)
endfunction()

# pq_install_program(<target>): the program into PQ_INSTALL_GAMESDIR. When the
# install strips (cpack does), the .comment section (the compiler's name and
# version, from every object file) goes too, as Debian's own packages drop it.
function(pq_install_program target)
  install(TARGETS ${target} RUNTIME DESTINATION ${PQ_INSTALL_GAMESDIR})
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      set(pq_dir \"${PQ_INSTALL_GAMESDIR}\")
      if(NOT IS_ABSOLUTE \"\${pq_dir}\")
        set(pq_dir \"\${CMAKE_INSTALL_PREFIX}/\${pq_dir}\")
      endif()
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                              \"\$ENV{DESTDIR}\${pq_dir}/${name}\" RESULT_VARIABLE pq_rc)
      if(NOT pq_rc EQUAL 0)
        message(FATAL_ERROR \"objcopy on ${name}: \${pq_rc}\")
      endif()
    endif()
  ")
endfunction()

if(TARGET pellory)
  pq_install_program(pellory)
  pq_install_app_data(io.kelvane.Pellory pellory)

  # The menu starts the game in its data directory (Path=), so that a 123.map
  # in the user's home is never played instead of the installed level. That
  # directory is only known at install time: `cmake --install --prefix` and
  # cpack (which installs to /usr) may each choose another prefix than the one
  # configured. The entry is therefore filled in while installing, from the
  # prefix being installed to; the intermediate file is named after that
  # prefix so parallel installs to different places cannot overwrite each
  # other's entry, and is removed again.
  install(CODE "
    set(pq_datadir \"${CMAKE_INSTALL_DATADIR}\")
    if(NOT IS_ABSOLUTE \"\${pq_datadir}\")
      set(pq_datadir \"\${CMAKE_INSTALL_PREFIX}/\${pq_datadir}\")
    endif()
    set(PELLORY_DATADIR \"${PQ_PELLORY_DATADIR}\")
    if(NOT IS_ABSOLUTE \"\${PELLORY_DATADIR}\")
      set(PELLORY_DATADIR \"\${CMAKE_INSTALL_PREFIX}/\${PELLORY_DATADIR}\")
    endif()
    string(MD5 pq_key \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    set(pq_entry \"${CMAKE_BINARY_DIR}/packaging/\${pq_key}/io.kelvane.Pellory.desktop\")
    configure_file(\"${PQ_PACKAGING_DIR}/io.kelvane.Pellory.desktop.in\" \"\${pq_entry}\" @ONLY)
    file(INSTALL DESTINATION \"\${pq_datadir}/applications\" TYPE FILE FILES \"\${pq_entry}\")
    get_filename_component(pq_entry_dir \"\${pq_entry}\" DIRECTORY)
    file(REMOVE_RECURSE \"\${pq_entry_dir}\")
  ")
endif()

# The level, where Debian keeps a game's data; the game finds it from its own
# directory (PQ_PELLORY_DATA_FROM_PROGRAMS), whatever the prefix.
if(TARGET pellory_level)
  install(FILES ${CMAKE_BINARY_DIR}/pellory/123.map DESTINATION ${PQ_PELLORY_DATADIR})
endif()
# The journey's levels, each a map and its description, in journey/ beside it.
if(TARGET pellory_journey_levels)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/pellory/journey/ DESTINATION ${PQ_PELLORY_DATADIR}/journey
          FILES_MATCHING PATTERN "*.map" PATTERN "*.level")
endif()

# The map tool ships with the editor whose manual names it.
if(TARGET pellory_map)
  pq_install_program(pellory_map)
  pq_install_man_page(${PQ_PACKAGING_DIR}/man/pellory-map.6)
endif()

# The level editor: beside the game, with its own entry, metainfo, icons and
# man page.
if(TARGET pellory_edit)
  pq_install_program(pellory_edit)
  install(FILES ${PQ_PACKAGING_DIR}/io.kelvane.PelloryEdit.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  pq_install_app_data(io.kelvane.PelloryEdit pellory-edit)
endif()

if(TARGET quarrow)
  pq_install_program(quarrow)
  install(FILES ${PQ_PACKAGING_DIR}/io.kelvane.Quarrow.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  pq_install_app_data(io.kelvane.Quarrow quarrow)
endif()

# The README with the screenshots it shows, at the same relative place.
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${PQ_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/screenshots DESTINATION ${PQ_DOCDIR}/docs
        FILES_MATCHING PATTERN "*.png")
# The license of everything installed, in Debian's machine-readable form; it
# refers to the GPL text in /usr/share/common-licenses, as Debian asks.
install(FILES ${PQ_PACKAGING_DIR}/copyright DESTINATION ${PQ_DOCDIR})
# The package is native (its version has no Debian revision): its one changelog
# is changelog.gz in Debian's format. Its newest entry must name the version
# being built, or the package would describe another release.
file(STRINGS ${PQ_PACKAGING_DIR}/changelog pq_changelog_head LIMIT_COUNT 1)
if(NOT pq_changelog_head MATCHES "^pellory-quarrow \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog: the newest entry is \"${pq_changelog_head}\", "
                      "not version ${PROJECT_VERSION}: add an entry for this release")
endif()
pq_install_gzipped(${PQ_PACKAGING_DIR}/changelog ${PQ_DOCDIR} changelog.gz)

# One package for both games: they share nothing at run time, but one package
# is one thing to build, test and install.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pellory-quarrow)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Kelvane)
# The Maintainer field: whoever builds the package for others names themselves
# with -DCPACK_DEBIAN_PACKAGE_MAINTAINER="Name <address>". Debian's tools read
# the field as one mail address with a name, so anything else is refused here
# rather than shipped.
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Pellory and Quarrow maintainers <maintainers@kelvane.invalid>"
    CACHE STRING "Maintainer field of the Debian package, \"Name <address>\"")
if(NOT CPACK_DEBIAN_PACKAGE_MAINTAINER MATCHES "^[^<>@,\"]*[^<>@,\" ] <[^<>@ ,\"]+@[^<>@ ,\"]+\\.[^<>@ ,\"]+>$")
  message(FATAL_ERROR "CPACK_DEBIAN_PACKAGE_MAINTAINER is \"${CPACK_DEBIAN_PACKAGE_MAINTAINER}\": "
                      "give one name and address as \"Name <user@host.domain>\"")
endif()
set(CPACK_PACKAGE_CONTACT "${CPACK_DEBIAN_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Pellory, a side-scrolling platformer, and Quarrow, a sliding-block puzzle")
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Two small desktop games.\n"
    "Pellory: steer a walker over a level of floors, slopes, walls and moving\n"
    "platforms and collect the fruit, which bursts into fountains of dots.\n"
    "Its level editor, pellory-edit, draws new levels and play-tests them;\n"
    "pellory-map builds, prints, checks and draws map files.\n"
    "Quarrow: the classic 4 x 5 sliding-block puzzle with ten blocks, its texts\n"
    "in Chinese (Simplified).")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The shared libraries come from dpkg-shlibdeps. What the programs open by name
# at run time it cannot see: Pellory's text display needs DejaVu Sans, Quarrow's
# Chinese texts need a CJK font, and Qt finds no display without its platform
# plugins, which libqt6gui6 only recommends.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(pq_depends "")
if(TARGET pellory)
  list(APPEND pq_depends fonts-dejavu-core)
endif()
if(TARGET quarrow)
  list(APPEND pq_depends fonts-wqy-microhei qt6-qpa-plugins)
endif()
# The level editor is a Qt program too.
if(TARGET pellory_edit AND NOT TARGET quarrow)
  list(APPEND pq_depends qt6-qpa-plugins)
endif()
string(JOIN ", " CPACK_DEBIAN_PACKAGE_DEPENDS ${pq_depends})
# Values reach CPack's configuration as written here (backslashes, newlines).
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_SOURCE_IGNORE_FILES "/\\.git/" "/build/" "/build-[^/]*/")
include(CPack)

if(BUILD_TESTING)
  add_subdirectory(${PQ_PACKAGING_DIR}/tests ${CMAKE_BINARY_DIR}/packaging/tests)
endif()
