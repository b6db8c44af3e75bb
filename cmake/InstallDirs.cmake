# SPDX-License-Identifier: GPL-3.0-or-later
# Where things are installed, relative to the prefix. Known before the targets
# are made, since the game finds its installed level from its own place.
include(GNUInstallDirs)

# Debian keeps games apart from other programs: in /usr/games (and
# /usr/local/games), which Debian's default PATH includes, with no links in
# /usr/bin. A plain `cmake --install --prefix DIR` uses the same layout, so a
# package and a prefix install hold the same tree. Every program of the
# project, the tools beside the games included, goes here.
set(PQ_INSTALL_GAMESDIR games CACHE STRING
    "Directory of the installed programs, relative to the prefix")

# Pellory's data (its level), in Debian's place for a game's files.
set(PQ_PELLORY_DATADIR ${CMAKE_INSTALL_DATADIR}/games/pellory)

# The data directory as seen from the programs' directory ("../share/games/pellory"
# for the usual layout). Both are under the same prefix, so the step between
# them holds for any prefix installed to, whatever was configured.
foreach(pq_dir PQ_INSTALL_GAMESDIR PQ_PELLORY_DATADIR)
  if(IS_ABSOLUTE "${${pq_dir}}")
    set(pq_full_${pq_dir} "${${pq_dir}}")
  else()
    set(pq_full_${pq_dir} "${CMAKE_INSTALL_PREFIX}/${${pq_dir}}")
  endif()
endforeach()
file(RELATIVE_PATH PQ_PELLORY_DATA_FROM_PROGRAMS
     "${pq_full_PQ_INSTALL_GAMESDIR}" "${pq_full_PQ_PELLORY_DATADIR}")
if(PQ_PELLORY_DATA_FROM_PROGRAMS STREQUAL "")
  set(PQ_PELLORY_DATA_FROM_PROGRAMS .)
endif()
