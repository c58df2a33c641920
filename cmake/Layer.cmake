# One static library per layer of src/, built from every source file under its folder,
# so a new file needs no edit here. Tests of a layer link only that layer and what it needs.
# fmt's header comes through FmtInstances.h, which has every unit call one compiled copy of its engine
# (named from src/, as the units name it, so the header's text is alike in every checkout).
set(TOLVREN_PCH_HEADERS
  <string> <vector> <memory> <unordered_map> <map> <functional> <algorithm>
  <nlohmann/json.hpp> <spdlog/spdlog.h> <Kelvane/util/FmtInstances.h> <glm/glm.hpp> <SDL2/SDL.h>)

# A target that only compiles precompiled headers for others to reuse (REUSE_FROM): once for all the
# layers and once for all the test executables, rather than once per target. A user must compile with
# the same flags and definitions, which it does when it links what the header target links.
function(tolvren_shared_pch name)
  cmake_parse_arguments(ARG "" "" "DEPS;HEADERS" ${ARGN})
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp CONTENT "")
  add_library(${name} OBJECT EXCLUDE_FROM_ALL ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
  # clang records the headers' modification times in the header it writes and refuses it when they
  # differ; the compiler cache serves one worktree's header to another, whose copies are newer.
  target_compile_options(${name} PRIVATE "$<$<CXX_COMPILER_ID:Clang>:SHELL:-Xclang -fno-pch-timestamp>")
endfunction()

function(tolvren_layer name folder)
  # SHARDS <suite>=<n>: a suite whose cases each take minutes runs as n ctest entries, gtest's shards
  # of it, so that a parallel ctest spreads them over the cores.
  # UNCOVERED: no fuzz input reaches the layer, which then compiles without the fuzzers' coverage and
  # takes the precompiled header compiled alike (src/CMakeLists.txt).
  cmake_parse_arguments(ARG "UNCOVERED" "" "DEPS;SHARDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT sources)
    # A layer that has no code yet still gives its dependents a target to link.
    set(sources ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(CONFIGURE OUTPUT ${sources} CONTENT "")
  endif()
  add_library(${name} STATIC ${sources})
  set_target_properties(${name} PROPERTIES UNITY_BUILD_BATCH_SIZE ${TOLVREN_LAYER_UNITY_BATCH})
  # The layer with every layer below it, for the tests' link (tolvren_layer_tests).
  set(closure ${name})
  foreach(dep ${ARG_DEPS})
    get_property(below GLOBAL PROPERTY TOLVREN_LAYERS_${dep})
    list(APPEND closure ${below})
  endforeach()
  list(REMOVE_DUPLICATES closure)
  set_property(GLOBAL PROPERTY TOLVREN_LAYERS_${name} ${closure})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  if(ARG_UNCOVERED AND TARGET tolvren_uncovered_pch)
    set_target_properties(${name} PROPERTIES TOLVREN_UNCOVERED ON)
    target_precompile_headers(${name} REUSE_FROM tolvren_uncovered_pch)
  else()
    target_precompile_headers(${name} REUSE_FROM tolvren_pch)
  endif()
endfunction()

# One GoogleTest executable per layer: tests/<folder>/**/*_test.cpp.
function(tolvren_layer_tests name folder)
  # SHARDS <suite>=<n>: a suite whose cases each take minutes runs as n ctest entries, gtest's shards
  # of it, so that a parallel ctest spreads them over the cores. ALONE <suite>...: see below.
  cmake_parse_arguments(ARG "" "" "DEPS;SHARDS;ALONE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_precompile_headers(${name} REUSE_FROM tolvren_test_pch)
  if(TOLVREN_HEAVY_JOBS GREATER 0)
    set_property(TARGET ${name} PROPERTY JOB_POOL_COMPILE tolvren_heavy)
  endif()
  if(TOLVREN_UNOPTIMISED_TESTS)
    # The layers' objects go ahead of the tests' own: of the copies of a function a header defines, the
    # linker keeps the first it meets, and the code under test must run the layer's optimised one (with
    # the tests' unoptimised copy the suites took up to twice as long).
    set(layers "")
    foreach(dep ${ARG_DEPS})
      get_property(below GLOBAL PROPERTY TOLVREN_LAYERS_${dep})
      list(APPEND layers ${below})
    endforeach()
    list(REMOVE_DUPLICATES layers)
    set(first "LINKER:--whole-archive")
    foreach(layer ${layers})
      list(APPEND first "$<TARGET_FILE:${layer}>")
    endforeach()
    list(APPEND first "LINKER:--no-whole-archive")
    target_link_options(${name} PRIVATE ${first})
    target_compile_options(${name} PRIVATE -O0)
  endif()
  # A process start and its exit under the sanitizers cost over half a second of processor time, more
  # than most suites take: up to 8 suites that follow each other in the sources share a ctest entry,
  # named after its first and last, its suites in its labels (`ctest -L Suite`). A suite named in ALONE
  # (one of the longest: a group holding it would end a parallel run late) keeps an entry of its own,
  # as do sharded suites and those that open a real window. A last entry runs whatever the scan missed.
  set(suites "")
  foreach(src ${sources})
    file(STRINGS ${src} lines REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST)\\(")
    foreach(line ${lines})
      string(REGEX REPLACE "^[A-Z_]+\\(([A-Za-z0-9_]+),.*" "\\1" suite "${line}")
      list(APPEND suites ${suite})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES suites)
  # Tests keep their saves, settings and tutorial progress out of the player's own folder.
  set(environment "TOLVREN_SOURCE_DIR=${PROJECT_SOURCE_DIR};XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test_user")
  set(all_filters "")
  set(group "")
  set(group_filter "")
  foreach(suite ${suites} "")
    set(filter "${suite}.*:*/${suite}.*:${suite}/*.*")
    set(shards 1)
    foreach(split ${ARG_SHARDS})
      if(split MATCHES "^${suite}=([0-9]+)$")
        set(shards ${CMAKE_MATCH_1})
      endif()
    endforeach()
    set(alone OFF)
    if(suite STREQUAL "" OR shards GREATER 1 OR suite IN_LIST ARG_ALONE OR suite MATCHES "^RealWindow")
      set(alone ON)
    endif()
    list(LENGTH group grouped)
    if(grouped GREATER 0 AND (alone OR grouped EQUAL 8))
      list(GET group 0 first)
      list(GET group -1 last)
      set(entry ${name}.${first})
      if(grouped GREATER 1)
        set(entry ${name}.${first}..${last})
      endif()
      add_test(NAME ${entry} COMMAND ${name} --gtest_filter=${group_filter} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
      set_tests_properties(${entry} PROPERTIES ENVIRONMENT "${environment}" LABELS "${group}")
      set(group "")
      set(group_filter "")
    endif()
    if(suite STREQUAL "")
      break()
    endif()
    string(APPEND all_filters ":${filter}")
    if(shards GREATER 1)
      math(EXPR last "${shards} - 1")
      foreach(shard RANGE ${last})
        add_test(NAME ${name}.${suite}.${shard} COMMAND ${name} --gtest_filter=${filter}
          WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
        set_tests_properties(${name}.${suite}.${shard} PROPERTIES LABELS ${suite} COST 100 ENVIRONMENT
          "${environment};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${shard}")
      endforeach()
    elseif(alone)
      add_test(NAME ${name}.${suite} COMMAND ${name} --gtest_filter=${filter} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
      set_tests_properties(${name}.${suite} PROPERTIES ENVIRONMENT "${environment}" LABELS ${suite})
      if(suite IN_LIST ARG_ALONE)
        # The longest suites start first: a fresh build has no times of an earlier run for ctest to
        # order by, and one of them started last ran on alone while the other cores stood idle.
        set_tests_properties(${name}.${suite} PROPERTIES COST 100)
      endif()
      if(suite MATCHES "^RealWindow")
        # Mesa's driver leaks at exit and is unloaded before the leak report; the fast unwinder stops
        # inside it and leaves an unnamed frame that no suppression can match, so walk the stack fully.
        set_property(TEST ${name}.${suite} APPEND PROPERTY ENVIRONMENT
          "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:fast_unwind_on_malloc=0:allocator_release_to_os_interval_ms=-1")
      endif()
    else()
      list(APPEND group ${suite})
      string(APPEND group_filter ":${filter}")
    endif()
  endforeach()
  string(SUBSTRING "${all_filters}" 1 -1 all_filters)
  add_test(NAME ${name}.unlisted COMMAND ${name} --gtest_filter=-${all_filters}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(${name}.unlisted PROPERTIES ENVIRONMENT "${environment}")
endfunction()
