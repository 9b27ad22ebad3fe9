# Common compile settings for the suite's own code.
add_library(krv_options INTERFACE)
target_compile_options(krv_options INTERFACE
  -Wall -Wextra -Werror -ffp-contract=off -fno-fast-math
  # g++ 12 reports false overlaps in inlined std::string copies at -O3.
  $<$<NOT:$<CONFIG:Debug>>:-Wno-restrict>)
target_compile_definitions(krv_options INTERFACE _FILE_OFFSET_BITS=64)
# Headers are included by their path from the top of the tree:
# #include "platform/base/le.h", #include "geodesy/geo_rec.h".
target_include_directories(krv_options INTERFACE ${CMAKE_SOURCE_DIR})

# The sanitizer builds carry line tables only: enough for every report's
# stack, at a fraction of the compile and link time of full debug data.
if(KRV_SANITIZER STREQUAL "asan" OR KRV_SANITIZER STREQUAL "tsan")
  target_compile_options(krv_options INTERFACE $<$<CONFIG:Debug>:-g1>)
endif()

if(KRV_SANITIZER STREQUAL "asan")
  target_compile_options(krv_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(krv_options INTERFACE -fsanitize=address,undefined)
elseif(KRV_SANITIZER STREQUAL "fuzz")
  # Coverage for libFuzzer plus AddressSanitizer and UndefinedBehaviorSanitizer
  # (clang only); the fuzz targets themselves link the fuzzer's driver.
  target_compile_options(krv_options INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(krv_options INTERFACE -fsanitize=address,undefined)
elseif(KRV_SANITIZER STREQUAL "tsan")
  target_compile_options(krv_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(krv_options INTERFACE -fsanitize=thread)
endif()

# Test executables that also build and run under ThreadSanitizer.
add_custom_target(tsan_tests)

# krv_add_tests(<name> FOLDER <label> SOURCES ... LIBS ... [TSAN] [ENV k=v ...]
#               [DEFINITIONS d=v ...] [DEPENDS target ...])
# One GoogleTest executable per folder, registered with CTest and labelled by
# its folder. TSAN marks it as threaded: the tsan build builds and runs it.
# DEFINITIONS are compile definitions of the test program; DEPENDS names
# targets the tests run or load that must be built first.
function(krv_add_tests name)
  cmake_parse_arguments(T "TSAN" "FOLDER" "SOURCES;LIBS;ENV;DEFINITIONS;DEPENDS" ${ARGN})
  if(KRV_SANITIZER STREQUAL "tsan" AND NOT T_TSAN)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE krv_options GTest::gtest GTest::gtest_main
    GTest::gmock Threads::Threads krv_testing ${T_LIBS})
  # Optimised builds compile the tests themselves at -O1: the code under
  # test keeps the build type's optimisation, and the tests build in far
  # less time than at -O3.
  target_compile_options(${name} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O1>)
  target_compile_definitions(${name} PRIVATE
    KRV_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    KRV_BINARY_DIR="${CMAKE_BINARY_DIR}"
    ${T_DEFINITIONS})
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  set(labels ${T_FOLDER})
  if(T_TSAN)
    list(APPEND labels tsan)
    add_dependencies(tsan_tests ${name})
  endif()
  # CTest runs each program in a few shards (GoogleTest's own sharding)
  # rather than one process per test: starting a sanitized program that
  # loads Qt costs far more than most tests take. A program gets as many
  # shards as it has source files, up to four. Tests never reach the user's
  # own documents folder or registry store: each shard (CTest runs them side
  # by side) gets its own folders inside the build tree. A shard that hangs
  # fails after ten minutes instead of holding up the whole run.
  list(LENGTH T_SOURCES shards)
  if(shards GREATER 4)
    set(shards 4)
  endif()
  math(EXPR last "${shards} - 1")
  foreach(shard RANGE ${last})
    set(test ${name}.${shard})
    set(home "${CMAKE_BINARY_DIR}/test-home/${test}")
    add_test(NAME ${test} COMMAND ${name})
    set(env QT_QPA_PLATFORM=offscreen KRV_DOCUMENTS_DIR=${home}/Documents
      KRV_REGISTRY_ROOT=${home}/registry GTEST_TOTAL_SHARDS=${shards}
      GTEST_SHARD_INDEX=${shard} ${T_ENV})
    set_tests_properties(${test} PROPERTIES LABELS "${labels}" TIMEOUT 600
      ENVIRONMENT "${env}")
  endforeach()
endfunction()

# krv_add_benchmark(<name> SOURCES ... LIBS ...)
# Benchmarks build in every configuration; CTest runs each once with a tiny
# size (label "bench") so that they stay working. A benchmark whose peer tool
# is missing exits with 77, which CTest counts as skipped.
function(krv_add_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS;SMOKE_ARGS" ${ARGN})
  if(NOT KRV_BENCHMARKS OR KRV_SANITIZER STREQUAL "tsan")
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE krv_options benchmark::benchmark Threads::Threads krv_machine_needs ${B_LIBS})
  add_test(NAME ${name}.smoke COMMAND ${name} --benchmark_min_time=0 ${B_SMOKE_ARGS})
  set_tests_properties(${name}.smoke PROPERTIES LABELS bench ENVIRONMENT "KRV_BENCH_SMOKE=1" SKIP_RETURN_CODE 77)
endfunction()

# krv_platform_library(<name> SOURCES ... LIBS ...)
# The platform layer keeps process-wide state (windows, queues, presenters,
# the registry root), so each module is one shared library that every
# deliverable and program loads once; its symbols keep default visibility.
function(krv_platform_library name)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} SHARED ${P_SOURCES})
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET default
    C_VISIBILITY_PRESET default VISIBILITY_INLINES_HIDDEN OFF)
  target_link_libraries(${name} PUBLIC krv_options ${P_LIBS})
endfunction()
