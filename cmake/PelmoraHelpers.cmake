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
    add_library(${name} ${PELMORA_LIBRARY_TYPE} ${_srcs})
  endif()
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  file(RELATIVE_PATH _folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  pelmora_include_folder(${name} ${_folder})
endfunction()

# pelmora_test(NAME SOURCES ... DEPS ... [LABELS ...] [SHARDS N]): one GoogleTest executable registered
# with CTest as one test (one process runs all its cases; gtest's output names a failing case), or as N
# tests that each run a GoogleTest shard of it. Nothing runs at build time. Executables under
# tests/journeys carry the label "journey".
function(pelmora_test name)
  cmake_parse_arguments(ARG "" "SHARDS" "SOURCES;DEPS;LABELS" ${ARGN})
  pelmora_test_executable(${name} SOURCES ${ARG_SOURCES} DEPS ${ARG_DEPS})
  if(PELMORA_TEST_PCH)
    # Once every folder has said what its tests link (a folder may add libraries after this call).
    # (The name is put in now: a deferred call reads its arguments when it runs.)
    cmake_language(EVAL CODE
      "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL pelmora_test_pch [[${name}]])")
  endif()
  # Each test runs with HOME and XDG folders of its own (cmake/test_home.sh).
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/cmake/test_home.sh)
  set(_labels ${ARG_LABELS})
  file(RELATIVE_PATH _folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  if(_folder MATCHES "^journeys(/|$)")
    list(APPEND _labels journey)
  endif()
  # Offscreen takes no OpenGL from a display that DISPLAY may name (one without it stops the process).
  set(_env QT_QPA_PLATFORM=offscreen QT_QPA_OFFSCREEN_NO_GLX=1 GTEST_COLOR=no)
  if(NOT ARG_SHARDS OR ARG_SHARDS LESS 2)
    add_test(NAME ${name} COMMAND ${name})
    set(_tests ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${_env}")
  else()
    set(_tests "")
    math(EXPR _last "${ARG_SHARDS} - 1")
    foreach(i RANGE ${_last})
      add_test(NAME ${name}.${i} COMMAND ${name})
      set_tests_properties(${name}.${i} PROPERTIES ENVIRONMENT
        "${_env};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${i}")
      list(APPEND _tests ${name}.${i})
    endforeach()
  endif()
  # A whole executable runs under one timeout: more time than a single case had.
  set_tests_properties(${_tests} PROPERTIES TIMEOUT 1800)
  pelmora_test_sanitizer_options(${_tests})
  if(_labels)
    set_tests_properties(${_tests} PROPERTIES LABELS "${_labels}")
  endif()
endfunction()

# pelmora_test_sanitizer_options(TEST ...): the address sanitizer keeps 32 MB of freed memory from reuse
# instead of 256: a use after free is still caught while the next 32 MB are freed, and a test process no
# longer touches a quarter of a gigabyte of fresh pages, whose faults were a third of the tests' system time.
function(pelmora_test_sanitizer_options)
  set_property(TEST ${ARGN} APPEND PROPERTY ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=path_list_append:quarantine_size_mb=32")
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

# pelmora_test_folder(PREFIX DEPS ... [SHARDS N]): every *_test.cpp in the calling folder becomes one test
# executable.
function(pelmora_test_folder prefix)
  cmake_parse_arguments(ARG "" "SHARDS" "DEPS;EXTRA;LABELS" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(t ${_tests})
    get_filename_component(n ${t} NAME_WE)
    pelmora_test(${prefix}_${n} SOURCES ${t} ${ARG_EXTRA} DEPS ${ARG_DEPS} LABELS ${ARG_LABELS} SHARDS ${ARG_SHARDS})
  endforeach()
endfunction()

# pelmora_test_executable(NAME SOURCES ... DEPS ...): a test executable, not registered. The makers of
# the precompiled headers (pelmora_test_pch) are ones too, so that their headers suit every test.
function(pelmora_test_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main Qt6::Core)
  # Tests reach the helpers of other test folders as "tests/<folder>/file.h", and the tools' parts.
  target_include_directories(${name} PRIVATE ${PROJECT_BINARY_DIR}/include/tests ${PROJECT_BINARY_DIR}/include/tools)
  target_compile_definitions(${name} PRIVATE
    PELMORA_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    PELMORA_OUTSIDE_DATA="${PROJECT_SOURCE_DIR}/tests/data/outside"
    PELMORA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(PELMORA_TEST_OG)
    # After the build type's flags, so that this -O is the one that counts. The libraries under test
    # keep theirs.
    target_compile_options(${name} PRIVATE -Og)
  endif()
endfunction()

# pelmora_test_pch(NAME): the test reads GoogleTest's and Qt's common headers from a precompiled
# header shared by every test whose flags are the same. GCC uses a precompiled header only when the
# macros given on the command line match the ones it was made with: the Qt modules (QT_GUI_LIB,
# QT_WIDGETS_LIB) and GMime's flags (_LARGEFILE64_SOURCE, -pthread), which come with the mail layer
# (util_mail, linked by the dialogs). So there is one header per Qt level, with and without the mail
# layer, made the first time a test needs it. A test whose other libraries bring macros of their own
# reads the headers itself: GCC warns "not used because ... is defined" (no error) and the test builds
# as without them, only slower; add such a library to the key here when many tests link it.
function(pelmora_test_pch name)
  set(_tier core)
  set(_qt Qt6::Core)
  pelmora_links_to(_gui ${name} Qt6::Gui)
  if(_gui)
    set(_tier gui)
    set(_qt Qt6::Gui)
    pelmora_links_to(_widgets ${name} Qt6::Widgets)
    if(_widgets)
      set(_tier widgets)
      set(_qt Qt6::Widgets)
    endif()
  endif()
  set(_extra "")
  pelmora_links_to(_mail ${name} util_mail)
  if(_mail)
    set(_tier ${_tier}_mail)
    set(_extra util_mail)
  endif()
  set(_maker test_pch_${_tier})
  if(NOT TARGET ${_maker})
    set(_src ${PROJECT_BINARY_DIR}/tests/test_pch.cpp)
    if(NOT EXISTS ${_src})
      file(WRITE ${_src} "int main() { return 0; }\n")
    endif()
    set(_headers <gtest/gtest.h> <QByteArray> <QDir> <QFile> <QFileInfo> <QList> <QObject> <QString>
                 <QStringList> <QTemporaryDir> <QTimer> <QVariant> <functional> <map> <memory> <string> <vector>)
    if(_gui)
      list(APPEND _headers <QColor> <QImage> <QPainter>)
    endif()
    if(_widgets)
      list(APPEND _headers <QAbstractButton> <QApplication> <QCheckBox> <QDialog> <QLabel> <QLineEdit>
                           <QPushButton> <QWidget>)
    endif()
    pelmora_test_executable(${_maker} SOURCES ${_src} DEPS ${_qt} ${_extra})
    set_target_properties(${_maker} PROPERTIES AUTOMOC OFF)
    target_precompile_headers(${_maker} PRIVATE ${_headers})
  endif()
  target_precompile_headers(${name} REUSE_FROM ${_maker})
  target_compile_options(${name} PRIVATE -Wno-error=invalid-pch)
endfunction()

# pelmora_links_to(VAR DEPS WANTED): VAR is true when linking DEPS brings WANTED, directly or through
# the libraries they link.
function(pelmora_links_to var deps wanted)
  set(_seen "")
  set(_todo ${deps})
  set(${var} FALSE PARENT_SCOPE)
  while(_todo)
    list(POP_FRONT _todo d)
    if(d MATCHES "^\\$<LINK_ONLY:(.*)>$")
      set(d ${CMAKE_MATCH_1})
    endif()
    if(d IN_LIST _seen OR NOT TARGET ${d})
      continue()
    endif()
    list(APPEND _seen ${d})
    get_target_property(_alias ${d} ALIASED_TARGET)
    if(d STREQUAL wanted OR (_alias AND _alias STREQUAL wanted))
      set(${var} TRUE PARENT_SCOPE)
      return()
    endif()
    get_target_property(_imported ${d} IMPORTED)
    get_target_property(_libs ${d} INTERFACE_LINK_LIBRARIES)
    if(_libs)
      list(APPEND _todo ${_libs})
    endif()
    if(NOT _imported)
      get_target_property(_libs ${d} LINK_LIBRARIES)
      if(_libs)
        list(APPEND _todo ${_libs})
      endif()
    endif()
  endwhile()
endfunction()

# pelmora_automoc_where_needed(DIR): AUTOMOC stays on only for the targets under DIR whose sources (or
# the headers beside them, which AUTOMOC reads too) declare a meta-object. A target without one would
# still pay for a moc pass and for compiling an empty mocs_compilation.cpp, which for a test means
# loading its precompiled header once more: together about a fifth of a cold build.
function(pelmora_automoc_where_needed dir)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${_targets})
    get_target_property(_automoc ${t} AUTOMOC)
    get_target_property(_imported ${t} IMPORTED)
    if(NOT _automoc OR _imported)
      continue()
    endif()
    get_target_property(_srcs ${t} SOURCES)
    get_target_property(_srcdir ${t} SOURCE_DIR)
    set(_needed FALSE)
    foreach(s ${_srcs})
      if(s MATCHES "^\\$<")
        continue()
      endif()
      if(NOT IS_ABSOLUTE ${s})
        set(s ${_srcdir}/${s})
      endif()
      get_filename_component(_dir ${s} DIRECTORY)
      get_filename_component(_base ${s} NAME_WE)
      foreach(f ${s} ${_dir}/${_base}.h)
        if(EXISTS ${f} AND NOT IS_DIRECTORY ${f})
          file(STRINGS ${f} _hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|Q_PLUGIN_METADATA|#include +[\"<](moc_[^\">]*|[^\">]*\\.moc)[\">]" LIMIT_COUNT 1)
          if(_hits)
            set(_needed TRUE)
            break()
          endif()
        endif()
      endforeach()
      if(_needed)
        break()
      endif()
    endforeach()
    if(NOT _needed)
      set_target_properties(${t} PROPERTIES AUTOMOC OFF)
    endif()
  endforeach()
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(d ${_subdirs})
    pelmora_automoc_where_needed(${d})
  endforeach()
endfunction()
