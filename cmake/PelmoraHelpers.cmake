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
  pelmora_test_program(${name} SOURCES ${ARG_SOURCES} DEPS ${ARG_DEPS})
  pelmora_test_entries(${name} ${name} "" SHARDS ${ARG_SHARDS} LABELS ${ARG_LABELS})
endfunction()

# pelmora_test_entries(PROGRAM TEST SOURCE [SHARDS N] [LABELS ...]): TEST runs PROGRAM under CTest, as one
# process or as N that each run a GoogleTest shard; with a SOURCE (a file name) only that source's cases.
function(pelmora_test_entries program test source)
  cmake_parse_arguments(ARG "" "SHARDS" "LABELS" ${ARGN})
  set(_labels ${ARG_LABELS})
  file(RELATIVE_PATH _folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  if(_folder MATCHES "^journeys(/|$)")
    list(APPEND _labels journey)
  endif()
  # Offscreen takes no OpenGL from a display that DISPLAY may name (one without it stops the process).
  set(_env QT_QPA_PLATFORM=offscreen QT_QPA_OFFSCREEN_NO_GLX=1 GTEST_COLOR=no)
  if(source)
    list(APPEND _env PELMORA_TEST_SOURCE=${source})
  endif()
  if(NOT ARG_SHARDS OR ARG_SHARDS LESS 2)
    add_test(NAME ${test} COMMAND ${program})
    set(_tests ${test})
    set_tests_properties(${test} PROPERTIES ENVIRONMENT "${_env}")
  else()
    set(_tests "")
    math(EXPR _last "${ARG_SHARDS} - 1")
    foreach(i RANGE ${_last})
      add_test(NAME ${test}.${i} COMMAND ${program})
      set_tests_properties(${test}.${i} PROPERTIES ENVIRONMENT
        "${_env};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${i}")
      list(APPEND _tests ${test}.${i})
    endforeach()
  endif()
  # A whole source runs under one timeout: more time than a single case had.
  set_tests_properties(${_tests} PROPERTIES TIMEOUT 1800)
  pelmora_test_sanitizer_options(${_tests})
  if(_labels)
    set_tests_properties(${_tests} PROPERTIES LABELS "${_labels}")
  endif()
endfunction()

# pelmora_test_program(NAME SOURCES ... DEPS ...): a test executable with the project's main function
# (tests/support/test_main.cpp), its headers precompiled, run with HOME and XDG folders of its own
# (cmake/test_home.sh); not registered.
function(pelmora_test_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  # The list of the program's sources that its main function checks every test against.
  set(_names "")
  foreach(s ${ARG_SOURCES})
    get_filename_component(_n ${s} NAME)
    string(APPEND _names "    \"${_n}\",\n")
  endforeach()
  set(_list ${CMAKE_CURRENT_BINARY_DIR}/${name}_sources.cpp)
  file(CONFIGURE OUTPUT ${_list} CONTENT
       "extern const char *const kPelmoraTestSources[];\nconst char *const kPelmoraTestSources[] = {\n${_names}    nullptr};\n")
  pelmora_test_executable(${name} SOURCES ${ARG_SOURCES} ${_list} DEPS ${ARG_DEPS} test_main)
  if(PELMORA_TEST_PCH)
    # Once every folder has said what its tests link (a folder may add libraries after this call).
    # (The name is put in now: a deferred call reads its arguments when it runs.)
    cmake_language(EVAL CODE
      "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL pelmora_test_pch [[${name}]])")
    set_source_files_properties(${_list} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
  # Each test runs with HOME and XDG folders of its own (cmake/test_home.sh).
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/cmake/test_home.sh)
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

# pelmora_test_folder(PREFIX DEPS ... [APART FILE ...] [SHARDS N] [LABELS ...]): the *_test.cpp files of
# the calling folder make one program, PREFIX_tests, and each file is a CTest test of its own, PREFIX_<file>,
# that runs the program on the file's cases (PELMORA_TEST_SOURCE): one process per file as before, but one
# program to build and link for the folder, and a process that loads the libraries once linked into it.
# Its sources compile in batches (pelmora_test_batches). A file named in APART (without its folder) is a
# program of its own, PREFIX_<file>, as every file used to be: one that needs a library, a preloaded
# library or a process set-up that the folder's other files must not get.
function(pelmora_test_folder prefix)
  cmake_parse_arguments(ARG "" "SHARDS" "DEPS;APART;LABELS" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  set(_together "")
  foreach(t ${_tests})
    get_filename_component(n ${t} NAME_WE)
    get_filename_component(f ${t} NAME)
    if(f IN_LIST ARG_APART)
      pelmora_test(${prefix}_${n} SOURCES ${t} DEPS ${ARG_DEPS} LABELS ${ARG_LABELS} SHARDS ${ARG_SHARDS})
    else()
      list(APPEND _together ${t})
    endif()
  endforeach()
  if(NOT _together)
    return()
  endif()
  set(_program ${prefix}_tests)
  pelmora_test_program(${_program} SOURCES ${_together} DEPS ${ARG_DEPS})
  pelmora_test_batches(${_program} ${_together})
  foreach(t ${_together})
    get_filename_component(n ${t} NAME_WE)
    get_filename_component(f ${t} NAME)
    pelmora_test_entries(${_program} ${prefix}_${n} ${f} SHARDS ${ARG_SHARDS} LABELS ${ARG_LABELS})
  endforeach()
endfunction()

# pelmora_test_batches(PROGRAM SOURCE ...): with PELMORA_UNITY the program's sources compile in batches of
# up to eight, each batch one compiler run that parses the tests' headers and instantiates GoogleTest's
# templates once (about half of what the sources cost one by one). Files of one batch must not define the
# same private name (a helper, a constant, a fixture, a macro): the names each file defines at the start
# of a line are read here, and a file joins the first batch that defines none of them. A clash this
# reading misses shows as a redefinition when the batch compiles; a file that must compile alone sets the
# source property SKIP_UNITY_BUILD_INCLUSION.
function(pelmora_test_batches program)
  if(NOT PELMORA_UNITY)
    return()
  endif()
  set(_batches 0)
  foreach(src ${ARGN})
    get_source_file_property(_skip ${src} SKIP_UNITY_BUILD_INCLUSION)
    if(_skip)
      continue()
    endif()
    pelmora_defined_names(_names ${src})
    set(_placed FALSE)
    set(i 0)
    while(i LESS _batches)
      list(LENGTH _files_${i} _count)
      if(_count LESS 8)
        set(_clash FALSE)
        foreach(n ${_names})
          if(n IN_LIST _names_${i})
            set(_clash TRUE)
            break()
          endif()
        endforeach()
        if(NOT _clash)
          list(APPEND _files_${i} ${src})
          list(APPEND _names_${i} ${_names})
          set(_placed TRUE)
          break()
        endif()
      endif()
      math(EXPR i "${i} + 1")
    endwhile()
    if(NOT _placed)
      set(_files_${_batches} ${src})
      set(_names_${_batches} ${_names})
      math(EXPR _batches "${_batches} + 1")
    endif()
  endforeach()
  set(i 0)
  while(i LESS _batches)
    list(LENGTH _files_${i} _count)
    if(_count GREATER 1)
      set(_text "")
      foreach(src ${_files_${i}})
        string(APPEND _text "#include \"${src}\"\n")
      endforeach()
      set(_batch ${CMAKE_CURRENT_BINARY_DIR}/${program}_batch_${i}.cpp)
      file(CONFIGURE OUTPUT ${_batch} CONTENT "${_text}")
      target_sources(${program} PRIVATE ${_batch})
      set_source_files_properties(${_files_${i}} PROPERTIES HEADER_FILE_ONLY ON)
    endif()
    math(EXPR i "${i} + 1")
  endwhile()
endfunction()

# pelmora_defined_names(VAR FILE): the names FILE defines at the start of a line (the house style puts a
# file's private definitions there): functions, variables, types, macros, test suites and their
# instantiations (a fixture from a shared header does not keep its users apart). More than the private names (a declaration, a definition of a member elsewhere) only
# keeps files apart that could have shared a batch.
function(pelmora_defined_names var file)
  file(STRINGS ${file} _lines REGEX "^[A-Za-z_#]")
  set(_names "")
  foreach(l ${_lines})
    if(l MATCHES "^#define +([A-Za-z_][A-Za-z0-9_]*)")
      list(APPEND _names ${CMAKE_MATCH_1})
    elseif(l MATCHES "^(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\\( *([A-Za-z0-9_]+), *([A-Za-z0-9_]+)")
      list(APPEND _names ${CMAKE_MATCH_2}_${CMAKE_MATCH_3}_Test)
    elseif(l MATCHES "^[A-Z_]*INSTANTIATE[A-Z_]*\\( *([A-Za-z0-9_]+), *([A-Za-z0-9_]+)")
      list(APPEND _names ${CMAKE_MATCH_1}/${CMAKE_MATCH_2})
    elseif(l MATCHES "^[A-Z_]+\\( *([A-Za-z0-9_]+)")
      list(APPEND _names ${CMAKE_MATCH_1}) # a suite made by a macro of the kit
    elseif(l MATCHES "^using +([A-Za-z_][A-Za-z0-9_]*) *=")
      list(APPEND _names ${CMAKE_MATCH_1})
    elseif(l MATCHES "^using ")
      # a using-directive or -declaration names nothing new
    elseif(l MATCHES "^(class|struct|union|enum|enum class|enum struct) +([A-Za-z_][A-Za-z0-9_]*)")
      list(APPEND _names ${CMAKE_MATCH_2})
    elseif(l MATCHES "^(namespace|template|typedef|extern|return|if|for|while|switch|else|do|case|default|public|private|protected)[ :<({]")
      if(l MATCHES "^template *<.*> *[A-Za-z_][A-Za-z0-9_:<>,*& ]*[ *&]([A-Za-z_][A-Za-z0-9_]*) *\\(")
        list(APPEND _names ${CMAKE_MATCH_1})
      endif()
    elseif(l MATCHES "^[A-Za-z_][A-Za-z0-9_:<>,*& ]*[ *&]([A-Za-z_][A-Za-z0-9_]*) *(\\(|=|\\[|\\{|;)")
      list(APPEND _names ${CMAKE_MATCH_1})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES _names)
  set(${var} ${_names} PARENT_SCOPE)
endfunction()

# pelmora_test_executable(NAME SOURCES ... DEPS ...): a test executable, not registered. The makers of
# the precompiled headers (pelmora_test_pch) are ones too, so that their headers suit every test.
function(pelmora_test_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest Qt6::Core)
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

# pelmora_unity_apart(DIR): the sources named in PELMORA_UNITY_APART leave the batches of the targets under
# DIR that compile in batches.
function(pelmora_unity_apart dir)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${_targets})
    get_target_property(_unity ${t} UNITY_BUILD)
    if(NOT _unity)
      continue()
    endif()
    get_target_property(_srcs ${t} SOURCES)
    get_target_property(_srcdir ${t} SOURCE_DIR)
    foreach(s ${_srcs})
      if(NOT IS_ABSOLUTE ${s})
        set(s ${_srcdir}/${s})
      endif()
      file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${s})
      if(_rel IN_LIST PELMORA_UNITY_APART)
        set_source_files_properties(${s} TARGET_DIRECTORY ${t} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endforeach()
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(d ${_subdirs})
    pelmora_unity_apart(${d})
  endforeach()
endfunction()
