# pelmora_library(NAME [SHARED] DEPS ...): a library of every .cpp in the calling folder.
function(pelmora_library name)
  cmake_parse_arguments(ARG "SHARED" "" "DEPS;SOURCES" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(APPEND _srcs ${ARG_SOURCES})
  if(ARG_SHARED)
    add_library(${name} SHARED ${_srcs})
  else()
    add_library(${name} STATIC ${_srcs})
  endif()
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# pelmora_test(NAME SOURCES ... DEPS ...): one GoogleTest executable registered with CTest.
function(pelmora_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main Qt6::Core)
  target_compile_definitions(${name} PRIVATE
    PELMORA_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    PELMORA_OUTSIDE_DATA="${PROJECT_SOURCE_DIR}/../shared/testdata/outside"
    PELMORA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name}
    TEST_PREFIX "${name}."
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
endfunction()

# pelmora_bench(NAME SOURCES ... DEPS ...): a Google Benchmark binary under build/bench.
function(pelmora_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
  target_compile_definitions(${name} PRIVATE PELMORA_BINARY_DIR="${PROJECT_BINARY_DIR}")
endfunction()

# pelmora_test_folder(PREFIX DEPS ...): every *_test.cpp in the calling folder becomes one test executable.
function(pelmora_test_folder prefix)
  cmake_parse_arguments(ARG "" "" "DEPS;EXTRA" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(t ${_tests})
    get_filename_component(n ${t} NAME_WE)
    pelmora_test(${prefix}_${n} SOURCES ${t} ${ARG_EXTRA} DEPS ${ARG_DEPS})
  endforeach()
endfunction()
