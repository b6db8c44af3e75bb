# SPDX-License-Identifier: GPL-3.0-or-later
# The layering check: the pure targets (the level engine, the burst, the
# set-up, the map tool's library, the editor's document, the art table, the
# drawing layer, the pad mappings reader) must
# build and test with neither SDL nor Qt. pq_check_pure(target...) follows
# each target's link libraries, its own and those it passes on, through every
# target they name, and stops the configuration when any of them is SDL or Qt.

include_guard(GLOBAL)

set(PQ_IMPURE_LIBRARIES "SDL2|Qt[0-9]*::|Qt[0-9]*[A-Z]")

function(_pq_pure_walk target chain)
  get_property(seen GLOBAL PROPERTY _PQ_PURE_SEEN)
  if(target IN_LIST seen)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY _PQ_PURE_SEEN ${target})
  get_target_property(aliased ${target} ALIASED_TARGET)
  if(aliased)
    _pq_pure_walk(${aliased} "${chain}")
    return()
  endif()
  get_target_property(type ${target} TYPE)
  set(links "")
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(own ${target} LINK_LIBRARIES)
    if(own)
      list(APPEND links ${own})
    endif()
  endif()
  get_target_property(passed ${target} INTERFACE_LINK_LIBRARIES)
  if(passed)
    list(APPEND links ${passed})
  endif()
  foreach(item IN LISTS links)
    # $<LINK_ONLY:x> and the like: the name inside is what is linked.
    string(REGEX REPLACE "^\\$<[A-Z_]+:(.*)>$" "\\1" item "${item}")
    if(item MATCHES "${PQ_IMPURE_LIBRARIES}")
      message(FATAL_ERROR "${chain} -> ${item}: a pure target must not use SDL or Qt")
    endif()
    if(TARGET ${item})
      _pq_pure_walk(${item} "${chain} -> ${item}")
    endif()
  endforeach()
endfunction()

function(pq_check_pure)
  foreach(target IN LISTS ARGN)
    if(NOT TARGET ${target})
      message(FATAL_ERROR "pq_check_pure: no target ${target}")
    endif()
    set_property(GLOBAL PROPERTY _PQ_PURE_SEEN "")
    _pq_pure_walk(${target} ${target})
  endforeach()
endfunction()
