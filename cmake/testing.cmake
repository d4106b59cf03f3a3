# Tests are Windows programs too: CTest runs them under Wine through
# scripts/wine-run.sh, which also fails a run whose heap check reported damage.
enable_testing()
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh)

add_library(test_main STATIC ${CMAKE_SOURCE_DIR}/tests/support/test_main.cpp)
target_link_libraries(test_main PUBLIC gtest)

# tirvo_add_gtest(NAME SOURCES... [LIBS libs...] [WINDOWS])
#   One GoogleTest executable, registered as one CTest test.
function(tirvo_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${T_UNPARSED_ARGUMENTS})
  target_compile_options(${name} PRIVATE ${TIRVO_WARNINGS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} test_main gtest)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "TIRVO_BUILD_DIR=${CMAKE_BINARY_DIR};TIRVO_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()

# tirvo_add_resource_lock(LOCK test...)
#   Adds LOCK to the tests' resource locks (the ones they already hold stay):
#   CTest never runs two tests that hold the same lock side by side.
function(tirvo_add_resource_lock lock)
  foreach(test ${ARGN})
    get_test_property(${test} RESOURCE_LOCK locks)
    if(NOT locks)
      set(locks "")
    endif()
    list(APPEND locks ${lock})
    list(REMOVE_DUPLICATES locks)
    set_tests_properties(${test} PROPERTIES RESOURCE_LOCK "${locks}")
  endforeach()
endfunction()

# tirvo_use_prefix_state(test...)
#   For tests that read or write what an installed browser shares in the one
#   Wine prefix every test program runs in: the product key
#   HKCU\SOFTWARE\Tirvo_Browser_cn, the uninstall entries, the install
#   folders, the desktop and Start-menu shortcuts, the uninstaller's copy
#   in the temporary folder, and the leftovers' proofs. They run one at a
#   time.
function(tirvo_use_prefix_state)
  tirvo_add_resource_lock(prefix_state ${ARGN})
endfunction()

# tirvo_add_e2e_groups(PROGRAM PREFIX GROUP... [LOCKS lock...])
#   An end-to-end GoogleTest program as several CTest tests, so that each
#   stays well inside CTest's time limit: for each GROUP
#   "name:filter:filter..." the test PREFIX_name runs the cases the filters
#   pick. They use the test service and the prefix state, and hold LOCKS.
function(tirvo_add_e2e_groups program prefix)
  cmake_parse_arguments(G "" "" "LOCKS" ${ARGN})
  foreach(group ${G_UNPARSED_ARGUMENTS})
    string(REPLACE ":" ";" parts "${group}")
    list(GET parts 0 name)
    list(REMOVE_AT parts 0)
    string(REPLACE ";" ":" filter "${parts}")
    add_test(NAME ${prefix}_${name} COMMAND ${program} --gtest_filter=${filter})
    set_tests_properties(${prefix}_${name} PROPERTIES
      ENVIRONMENT "TIRVO_BUILD_DIR=${CMAKE_BINARY_DIR};TIRVO_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
      LABELS "e2e")
    tirvo_use_test_service(${prefix}_${name})
    tirvo_use_prefix_state(${prefix}_${name})
    foreach(lock ${G_LOCKS})
      tirvo_add_resource_lock(${lock} ${prefix}_${name})
    endforeach()
  endforeach()
endfunction()

# The local HTTPS/HTTP test service as a fixture (tirvo_use_test_service).
include(${CMAKE_SOURCE_DIR}/tests/service/test_service.cmake OPTIONAL)
