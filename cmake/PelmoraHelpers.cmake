# pelmora_include_folder(TARGET FOLDER): the target and whoever links it find the headers of FOLDER (a
# path from the project root) as "FOLDER/file.h", and no other folder of the tree through it: each
# target has an include folder of its own that holds one link to its source folder.
function(pelmora_include_folder target folder)
  set(_root ${PROJECT_BINARY_DIR}/include/${target})
  get_filename_component(_parent ${_root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${_parent})
  if(NOT EXISTS ${_root}/${folder})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${_root}/${folder} SYMBOLIC)
  endif()
  get_target_property(_type ${target} TYPE)
  if(_type STREQUAL "EXECUTABLE")
    target_include_directories(${target} PRIVATE ${_root})
  else()
    target_include_directories(${target} PUBLIC ${_root})
  endif()
endfunction()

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
  file(RELATIVE_PATH _folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  pelmora_include_folder(${name} ${_folder})
endfunction()

# pelmora_test(NAME SOURCES ... DEPS ...): one GoogleTest executable registered with CTest.
function(pelmora_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main Qt6::Core)
  # Tests reach the helpers of other test folders as "tests/<folder>/file.h", and the tools' parts.
  target_include_directories(${name} PRIVATE ${PROJECT_BINARY_DIR}/include/tests ${PROJECT_BINARY_DIR}/include/tools)
  target_compile_definitions(${name} PRIVATE
    PELMORA_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    PELMORA_OUTSIDE_DATA="${PROJECT_SOURCE_DIR}/tests/data/outside"
    PELMORA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # Each test runs with HOME and XDG folders of its own (cmake/test_home.sh).
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/cmake/test_home.sh)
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
  target_include_directories(${name} PRIVATE ${PROJECT_BINARY_DIR}/include/bench ${PROJECT_BINARY_DIR}/include/tools)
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
