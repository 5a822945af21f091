# One library per src/ folder, made of every source in it: static, or shared where
# TERVOLA_SHARED_MODULES asks (the sanitized build, whose test programs would each carry a
# 100 MB copy of the static libraries).
# DEPS are the lower folders it builds on (see ARCHITECTURE.md for the order).
function(tervola_module name)
  cmake_parse_arguments(M "" "" "DEPS;LIBS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.c ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  set(target tervola_${name})
  if(_src)
    if(TERVOLA_SHARED_MODULES)
      add_library(${target} SHARED ${_src})
      # A library's calls to the functions it defines stay in it. Without this, the dynamic
      # linker binds them to a test program's own copy of an inline function or template
      # instance (GridColumn's copy, QList<GridColumn>::append): in the sanitized build that
      # copy is not instrumented. Variables are left to the usual binding, one object each.
      target_link_options(${target} PRIVATE "LINKER:-Bsymbolic-functions")
    else()
      add_library(${target} STATIC ${_src})
    endif()
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${M_DEPS} ${M_LIBS}
      Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Sql)
    # Not under the sanitizers: a header precompiled with their flags would serve a few units.
    if(NOT TERVOLA_SANITIZE)
      target_precompile_headers(${target} REUSE_FROM tervola_pch)
    endif()
    # A folder's sources are compiled as one unit: the headers they share are read once
    # instead of once per file, which was most of a build's time.
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
    # moc's own dependency list cannot know of a header the glob has just picked up:
    # every configure makes it scan the folder again.
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  else()
    # A folder waiting for its first file still offers its target.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${M_DEPS})
  endif()
endfunction()

# Code of the test programs and their fixtures: compiled without optimisation and, in the
# sanitized build, without instrumentation, over its own precompiled Qt headers. Test code is
# most of what a build compiles and runs only briefly; the program's code keeps its flags.
function(tervola_test_code target)
  set_target_properties(${target} PROPERTIES TERVOLA_TEST_CODE ON)
  target_compile_options(${target} PRIVATE -O0)
  target_precompile_headers(${target} REUSE_FROM tervola_test_pch)
endfunction()

# One Qt Test program per tst_*.cpp of a tests/ folder, run headless by CTest. BARE programs
# link Qt Test and their LIBS only, without the installation fixture (tests/support), so a
# platform room's tests show that it stands on the rooms below it alone.
function(tervola_tests folder)
  cmake_parse_arguments(T "BARE" "" "LIBS" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  set(_env "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
  if(TERVOLA_SANITIZE)
    # The first report fails the test; leaks are reports too (third-party ones are listed in
    # the suppression file with the reason).
    list(APPEND _env
      "ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:check_initialization_order=1:detect_stack_use_after_return=0"
      "UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1"
      "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
  endif()
  foreach(_t ${_tests})
    get_filename_component(_name ${_t} NAME_WE)
    set(target ${folder}_${_name})
    add_executable(${target} ${_t})
    tervola_test_code(${target})
    # A test's moc output is included by the test itself: this file stays empty, and loading
    # the precompiled header would be all its cost.
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
      PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
    # Every program, bare ones too, fails a test on a warning of a foreign cell editor: the
    # guard (tests/CMakeLists.txt) is linked whole, since nothing calls into it.
    set(_guard "$<LINK_LIBRARY:WHOLE_ARCHIVE,tervola_editorguard>")
    if(T_BARE)
      target_link_libraries(${target} PRIVATE ${_guard} ${T_LIBS} Qt6::Test)
    else()
      target_link_libraries(${target} PRIVATE ${_guard} tervola_testsupport ${T_LIBS} Qt6::Test)
    endif()
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES
      ENVIRONMENT "${_env}"
      TIMEOUT 300)
  endforeach()
endfunction()

# Test programs that run the spreadsheet fixture writer (tests/platform/sheets/sheet_fixtures.cpp).
function(tervola_uses_sheet_fixtures)
  foreach(_t ${ARGN})
    target_compile_definitions(${_t} PRIVATE SHEET_FIXTURES="$<TARGET_FILE:sheet_fixtures>")
    add_dependencies(${_t} sheet_fixtures)
  endforeach()
endfunction()
