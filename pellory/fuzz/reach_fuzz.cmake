# SPDX-License-Identifier: GPL-3.0-or-later
# The reach search's fuzz entry (reach_search_fuzz.cpp): a plain driver over
# fixed inputs as a test, and a libFuzzer executable (clang only) with the
# engine and the search compiled in, instrumented.
set(PELLORY_REACH_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})

if(BUILD_TESTING)
  add_executable(reach_fuzz_smoke ${PELLORY_REACH_FUZZ_DIR}/reach_search_fuzz.cpp
                                  ${PELLORY_REACH_FUZZ_DIR}/reach_smoke_main.cpp)
  target_link_libraries(reach_fuzz_smoke PRIVATE pellory_reach pellory_setup)
  add_test(NAME reach_fuzz_smoke COMMAND reach_fuzz_smoke)
  set_tests_properties(reach_fuzz_smoke PROPERTIES ENVIRONMENT "${PQ_TEST_ENV}")
  file(GLOB pellory_reach_fuzz_seeds ${PELLORY_REACH_FUZZ_DIR}/corpus/reach_search/*)
  add_test(NAME reach_fuzz_corpus COMMAND reach_fuzz_smoke ${pellory_reach_fuzz_seeds})
  set_tests_properties(reach_fuzz_corpus PROPERTIES ENVIRONMENT "${PQ_TEST_ENV}")
endif()

if(BUILD_FUZZERS AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(reach_fuzz_flags -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all)
  add_executable(fuzz_reach_search ${PELLORY_REACH_FUZZ_DIR}/libfuzzer_entry.cpp
                                   ${PELLORY_REACH_FUZZ_DIR}/reach_search_fuzz.cpp
                                   ${PROJECT_SOURCE_DIR}/pellory/reach/src/reach.cpp
                                   ${PROJECT_SOURCE_DIR}/pellory/reach/src/why_not.cpp
                                   ${PELLORY_ENGINE_SOURCES})
  target_compile_definitions(fuzz_reach_search PRIVATE PELLORY_FUZZ_ENTRY=FuzzReachSearch)
  target_include_directories(fuzz_reach_search PRIVATE ${PROJECT_SOURCE_DIR}/pellory/engine/include
                                                       ${PROJECT_SOURCE_DIR}/common/files
                                                       ${PROJECT_SOURCE_DIR}/pellory/reach/include
                                                       ${PROJECT_SOURCE_DIR}/pellory/setup/include
                                                       ${PROJECT_SOURCE_DIR}/pellory/setup/constants)
  target_compile_options(fuzz_reach_search PRIVATE ${reach_fuzz_flags} -fno-omit-frame-pointer)
  target_link_options(fuzz_reach_search PRIVATE ${reach_fuzz_flags})
endif()
