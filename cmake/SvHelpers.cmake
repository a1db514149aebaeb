# The libraries and test programs compile their files sixteen to a unit unless the configuration
# turns CMake's own switch off (-DCMAKE_UNITY_BUILD=OFF): every file then compiles alone, which
# shows a file that uses what only a neighbour in its unit includes or declares. Left unset, the
# switch stays off for the other targets (benchmarks, fuzz targets, tools), as CMake has it.
if(DEFINED CMAKE_UNITY_BUILD AND NOT CMAKE_UNITY_BUILD)
  set(SV_UNITY_BUILD OFF)
else()
  set(SV_UNITY_BUILD ON)
endif()

# sv_library(name SOURCES ... [DEPS ...] [PUBLIC_INCLUDE dir])
# A static library of one folder; its folder's parent is on the include path, so that
# code includes "os/Clock.h", "core/TIniFile.h", "ObjDup/Message.h" and so on.
function(sv_library name)
  cmake_parse_arguments(SV "" "" "SOURCES;DEPS;INCLUDES" ${ARGN})
  add_library(${name} STATIC ${SV_SOURCES})
  # Its files are compiled sixteen at a time, as one file each, as a test program's are: most of a
  # file's compile time is the headers it shares with the others (the sanitizer build of the
  # physics kit's seven files took half the processor time). What a file keeps to itself (its
  # anonymous namespace) is therefore named apart from every other file of its library.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${SV_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE 16)
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/platform ${SV_INCLUDES})
  if(SV_DEPS)
    target_link_libraries(${name} PUBLIC ${SV_DEPS})
  endif()
endfunction()

# sv_test(name [REALTIME] SOURCES ... DEPS ...): one GoogleTest program, discovered by CTest.
# Tests run from the build's tests folder; fixtures they write go under their own temporary folders.
# REALTIME labels its tests `realtime`: they wait on the clock (processes on loopback, timeouts,
# emulated latency) for most of their time, so the test command runs them beside the others at a
# parallel level of their own.
function(sv_test name)
  cmake_parse_arguments(SV "REALTIME" "TIMEOUT" "SOURCES;DEPS;ENV" ${ARGN})
  add_executable(${name} ${SV_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/TestFolderSweep.cpp)
  # Its files are compiled sixteen at a time, as one file each: most of a test file's compile time is
  # the headers it shares with the others (GoogleTest's, the game's), read once for the sixteen. A
  # fixture in a file's anonymous namespace then stands outside the compiled file's own text, and
  # GCC would warn that the tests derive from it.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${SV_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE 16)
  target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${SV_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  # GoogleTest's header, precompiled once for every test program (tests/CMakeLists.txt).
  if(TARGET sv_gtest_header)
    target_precompile_headers(${name} REUSE_FROM sv_gtest_header)
    target_compile_definitions(${name} PRIVATE _REENTRANT)
  endif()
  if(NOT SV_TIMEOUT)
    set(SV_TIMEOUT 120)
  endif()
  # The environment goes through `env` in front of the program: a test property would keep
  # only the first of several entries once the discovery step splits the list.
  if(SV_ENV)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "env;${SV_ENV}")
  endif()
  # The list of a program's tests is asked for as CTest starts it: a sanitizer build's program on a
  # loaded machine takes longer to list them than the module's 5 s.
  set(labels "")
  if(SV_REALTIME)
    set(labels LABELS realtime)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES TIMEOUT ${SV_TIMEOUT} ${labels})
endfunction()

# sv_bench(name SOURCES ... DEPS ...): one Google Benchmark program under bench/.
function(sv_bench name)
  cmake_parse_arguments(SV "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${SV_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${SV_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# Adds every subfolder of the current folder that holds a CMakeLists.txt.
function(sv_add_subfolders)
  file(GLOB dirs LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(dir IN LISTS dirs)
    if(EXISTS ${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()
