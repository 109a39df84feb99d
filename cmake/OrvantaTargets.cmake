# Common settings for every Orvanta target.
function(orvanta_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# The hidapi implementations the transport can run on: Debian's hidapi-hidraw and the
# virtual instrument (tools/virtual-instrument), which implements the same C API.
set(ORVANTA_HIDAPI_IMPLEMENTATIONS PkgConfig::HIDAPI orvanta_virtual_hid)

# orvanta_use_hidapi(<executable> <implementation>)
# orvanta_hid compiles against hidapi's header only, so each executable names the
# implementation it runs on. orvanta_hid's link interface names it again from this property,
# which puts it after the archive on the link line, where its symbols are still wanted.
function(orvanta_use_hidapi target implementation)
  set_target_properties(${target} PROPERTIES ORVANTA_HIDAPI ${implementation})
  target_link_libraries(${target} PRIVATE ${implementation})
endfunction()

# Executables made by the functions below run on the implementation their LIBS name.
function(orvanta_use_listed_hidapi target)
  foreach(library ${ARGN})
    if(library IN_LIST ORVANTA_HIDAPI_IMPLEMENTATIONS)
      orvanta_use_hidapi(${target} ${library})
    endif()
  endforeach()
endfunction()

# The environment every test runs in: offscreen GUI, sanitizers that stop at the first fault.
function(orvanta_test_environment out)
  set(env "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  if(ORVANTA_SANITIZE)
    # Leaks of Qt's own that no test can avoid (tests/lsan.supp says which and why).
    list(APPEND env "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")
  endif()
  # Without XDG_RUNTIME_DIR (CI, a root shell) Qt warns on standard error, which tests of a
  # program's messages read; they get a private one (Qt wants it mode 0700).
  set(runtime ${PROJECT_BINARY_DIR}/test-runtime)
  file(MAKE_DIRECTORY ${runtime})
  file(CHMOD ${runtime} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  list(APPEND env "XDG_RUNTIME_DIR=${runtime}")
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
  orvanta_use_listed_hidapi(${T_NAME} ${T_LIBS})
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

# orvanta_add_fuzzer(NAME <target> SOURCES <files...> LIBS <targets...>
#                    INSTRUMENT <libraries...> SMOKE_RUNS <n> [DICT <file>]
#                    [ENVIRONMENT <vars...>])
# A libFuzzer target (clang, -DORVANTA_FUZZ=ON). INSTRUMENT names the libraries whose own
# code gives coverage feedback, not only the harness. With the tests, <target>_smoke runs
# SMOKE_RUNS inputs from the seed corpus in the folder's corpus/; new inputs go to the build
# folder, so the seeds in the source tree stay untouched.
function(orvanta_add_fuzzer)
  cmake_parse_arguments(F "" "NAME;SMOKE_RUNS;DICT" "SOURCES;LIBS;INSTRUMENT;ENVIRONMENT" ${ARGN})
  add_executable(${F_NAME} ${F_SOURCES})
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  orvanta_use_listed_hidapi(${F_NAME} ${F_LIBS})
  target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  orvanta_target_defaults(${F_NAME})
  foreach(library ${F_INSTRUMENT})
    target_compile_options(${library} PRIVATE -fsanitize=fuzzer-no-link)
  endforeach()
  if(NOT ORVANTA_BUILD_TESTS)
    return()
  endif()
  set(dictionary)
  if(F_DICT)
    set(dictionary -dict=${CMAKE_CURRENT_SOURCE_DIR}/${F_DICT})
  endif()
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/smoke-corpus)
  add_test(NAME ${F_NAME}_smoke
    COMMAND ${F_NAME} -runs=${F_SMOKE_RUNS} -seed=1 ${dictionary}
      ${CMAKE_CURRENT_BINARY_DIR}/smoke-corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus)
  set_tests_properties(${F_NAME}_smoke PROPERTIES TIMEOUT 300)
  if(F_ENVIRONMENT)
    set_tests_properties(${F_NAME}_smoke PROPERTIES ENVIRONMENT "${F_ENVIRONMENT}")
  endif()
endfunction()
