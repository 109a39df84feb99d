# Common settings for every Orvanta target.
function(orvanta_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# The environment every test runs in: offscreen GUI, sanitizers that stop at the first fault.
function(orvanta_test_environment out)
  set(env "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  if(ORVANTA_SANITIZE)
    # Leaks of Qt's own that no test can avoid (tests/lsan.supp says which and why).
    list(APPEND env "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")
  endif()
  set(${out} "${env}" PARENT_SCOPE)
endfunction()

# orvanta_add_pinned(NAME <test> TARGET <executable> [CPUS <sets...>] [ARGS <args...>]
#                    [TIMEOUT <s>] [ENVIRONMENT <vars...>])
# Registers <test>_cpu<set> for each CPU set (default: 0 and 0,1), running the executable
# under taskset: on one or two cores a missing lock or a wait on the wrong thread shows as
# a hang or a lost record. Nothing is added where taskset is missing.
function(orvanta_add_pinned)
  cmake_parse_arguments(P "" "NAME;TARGET;TIMEOUT" "CPUS;ARGS;ENVIRONMENT" ${ARGN})
  find_program(TASKSET_PROGRAM taskset)
  if(NOT TASKSET_PROGRAM)
    return()
  endif()
  if(NOT DEFINED P_CPUS)
    set(P_CPUS 0 0,1)
  endif()
  if(NOT P_TIMEOUT)
    set(P_TIMEOUT 300)
  endif()
  if(NOT P_ENVIRONMENT)
    orvanta_test_environment(P_ENVIRONMENT)
  endif()
  foreach(cpus ${P_CPUS})
    string(REPLACE "," "_" suffix ${cpus})
    add_test(NAME ${P_NAME}_cpu${suffix}
      COMMAND ${TASKSET_PROGRAM} -c ${cpus} $<TARGET_FILE:${P_TARGET}> ${P_ARGS})
    set_tests_properties(${P_NAME}_cpu${suffix} PROPERTIES
      TIMEOUT ${P_TIMEOUT} ENVIRONMENT "${P_ENVIRONMENT}")
  endforeach()
endfunction()

# orvanta_add_qtest(NAME <name> SOURCES <files...> LIBS <targets...> [TIMEOUT <s>] [PINNED])
# Builds a QtTest executable and registers it with CTest; GUI tests run offscreen.
# PINNED also runs it on one core and on two (see orvanta_add_pinned).
function(orvanta_add_qtest)
  cmake_parse_arguments(T "PINNED" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE Qt5::Test ${T_LIBS})
  orvanta_target_defaults(${T_NAME})
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  orvanta_test_environment(env)
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${env}")
  if(T_PINNED)
    orvanta_add_pinned(NAME ${T_NAME} TARGET ${T_NAME})
  endif()
endfunction()

# Adds every subfolder of the current folder that holds a CMakeLists.txt, in name order.
function(orvanta_add_child_folders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
