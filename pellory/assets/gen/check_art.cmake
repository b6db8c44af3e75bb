# SPDX-License-Identifier: GPL-3.0-or-later
# Regenerates the artwork into OUT_DIR and compares it byte for byte with ART_DIR.
# Fails on any differing, missing or extra picture. The sound effects are
# checked the same way with -DPATTERN=*.wav -DREGENERATE="pellory_soundgen pellory/assets/sounds".
if(NOT PATTERN)
  set(PATTERN *.bmp)
endif()
if(NOT REGENERATE)
  set(REGENERATE "pellory_artgen pellory/assets/art")
endif()
file(REMOVE_RECURSE ${OUT_DIR})
file(MAKE_DIRECTORY ${OUT_DIR})
execute_process(COMMAND ${ARTGEN} ${OUT_DIR} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${ARTGEN} failed (${rc})")
endif()

file(GLOB generated RELATIVE ${OUT_DIR} ${OUT_DIR}/${PATTERN})
file(GLOB committed RELATIVE ${ART_DIR} ${ART_DIR}/${PATTERN})
list(SORT generated)
list(SORT committed)
if(NOT generated STREQUAL committed)
  message(FATAL_ERROR "picture sets differ:\n generated: ${generated}\n committed: ${committed}")
endif()
list(LENGTH generated count)
if(count EQUAL 0)
  message(FATAL_ERROR "no pictures generated")
endif()

set(stale "")
foreach(name IN LISTS generated)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT_DIR}/${name} ${ART_DIR}/${name}
                  RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    list(APPEND stale ${name})
  endif()
endforeach()
if(stale)
  message(FATAL_ERROR "committed art differs from the generator: ${stale}\n"
                      "regenerate with: ${REGENERATE}")
endif()
message(STATUS "${count} files match the generator")
