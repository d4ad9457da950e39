# Helpers that keep every subsystem's CMake file to a list of sources.

# ov_core_library(<name> SOURCES ... LIBS ...): an engine library that may use QtCore only.
function(ov_core_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/src)
  target_link_libraries(${name} PUBLIC Qt6::Core ${ARG_LIBS})
endfunction()

# ov_ui_library(<name> SOURCES ... LIBS ...): windows; skipped in the core-only build.
function(ov_ui_library name)
  if(OV_CORE_ONLY)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/src)
  target_link_libraries(${name} PUBLIC Qt6::Widgets ${ARG_LIBS})
endfunction()

# Runs a test command with a fresh TMPDIR and HOME of its own; every test goes through it.
set(OV_ISOLATED_TEST ${CMAKE_CURRENT_LIST_DIR}/IsolatedTest.sh)

# ov_test(<name> SOURCES ... LIBS ... [UI] [EACH_FUNCTION fn...]): one Qt Test executable run by
# CTest in a private TMPDIR and HOME (OV_ISOLATED_TEST). UI tests run on the offscreen platform
# and are skipped in the core-only build. EACH_FUNCTION registers every named test function as
# a CTest test of its own ("<name>:<fn>"). A run that skipped anything (a missing facility: a
# mount, FUSE; a test that cannot run under ThreadSanitizer) is reported as not run, never as
# passed; a run that failed stays failed, also when it skipped something as well. Hence an exit
# status (SKIP_RETURN_CODE) rather than SKIP_REGULAR_EXPRESSION, which wins over the exit status.
set(OV_TEST_SKIPPED 77)
function(ov_test name)
  cmake_parse_arguments(ARG "UI" "" "SOURCES;LIBS;EACH_FUNCTION" ${ARGN})
  if(ARG_UI AND OV_CORE_ONLY)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  set(run ${OV_ISOLATED_TEST} --skipped-status ${OV_TEST_SKIPPED} $<TARGET_FILE:${name}>)
  set(tests ${name})
  if(ARG_EACH_FUNCTION)
    set(tests "")
    foreach(fn IN LISTS ARG_EACH_FUNCTION)
      add_test(NAME ${name}:${fn} COMMAND ${run} ${fn})
      list(APPEND tests ${name}:${fn})
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${run})
  endif()
  set(env "OV_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/data" "OV_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  if(ARG_UI)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  set(checks "")
  if(OV_TSAN)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/TsanClone.cpp)
    # Every report fails the test: the program ends with status 66 once it has reported, and a
    # report of a child process (whose status a test may not check) matches the expression.
    # A test that cannot run under the sanitizer (an address-space limit through prlimit; a
    # forked child that starts threads without exec, which the sanitizer ends) QSKIPs under
    # __SANITIZE_THREAD__ saying why, in a function of its own (EACH_FUNCTION).
    list(APPEND env "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/tsan.supp halt_on_error=0 exitcode=66")
    set(checks FAIL_REGULAR_EXPRESSION "WARNING: ThreadSanitizer")
  endif()
  set_tests_properties(${tests} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300 SKIP_RETURN_CODE ${OV_TEST_SKIPPED} ${checks})
endfunction()
