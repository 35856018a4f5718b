# velmora_test(NAME LABEL unit|integration|e2e SOURCES ... [LIBS ...] [PROGRAMS ...])
#
# A GoogleTest executable whose every test case runs as its own ctest test, in
# its own process, with its own temporary HOME, XDG folders and simulated world
# (the isolating main of tests/support sets them up before any test runs).
# PROGRAMS: the programs the test runs, built before it where they are built.
#
# Each test case may run 300 s; a sanitized build (VELMORA_SANITIZE) runs
# every program several times slower, and its cases get three times that.
set(VELMORA_TEST_TIMEOUT 300)
if(VELMORA_SANITIZE)
  math(EXPR VELMORA_TEST_TIMEOUT "${VELMORA_TEST_TIMEOUT} * 3")
endif()

function(velmora_test name)
  cmake_parse_arguments(T "" "LABEL" "SOURCES;LIBS;PROGRAMS" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE velmora_test_main ${T_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VELMORA_TEST_BIN_DIR})
  foreach(program ${T_PROGRAMS})
    if(TARGET ${program})
      add_dependencies(${name} ${program})
    endif()
  endforeach()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${T_LABEL} TIMEOUT ${VELMORA_TEST_TIMEOUT}
      # One variable only: the discovered tests' properties cannot carry a
      # list. The isolating main sets the time scale itself.
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
