# The local test service as a CTest fixture: tests that talk to it call
#   tirvo_use_test_service(test ...)
# which makes CTest start it (and trust its authority in the prefix) before
# them, stop it after them, and run them one at a time (they share its
# scenario file and request log).
set(TIRVO_TEST_SERVICE_SCRIPT ${CMAKE_SOURCE_DIR}/tests/service/service_fixture.sh)
add_test(NAME test_service_start
  COMMAND bash ${TIRVO_TEST_SERVICE_SCRIPT} start ${TIRVO_SERVICE_PORT} $<TARGET_FILE:trust_test_ca>)
add_test(NAME test_service_stop COMMAND bash ${TIRVO_TEST_SERVICE_SCRIPT} stop)
set_tests_properties(test_service_start PROPERTIES FIXTURES_SETUP tirvo_service RESOURCE_LOCK tirvo_service
  ENVIRONMENT "TIRVO_BUILD_DIR=${CMAKE_BINARY_DIR}")
set_tests_properties(test_service_stop PROPERTIES FIXTURES_CLEANUP tirvo_service
  ENVIRONMENT "TIRVO_BUILD_DIR=${CMAKE_BINARY_DIR}")

function(tirvo_use_test_service)
  set_tests_properties(${ARGN} PROPERTIES FIXTURES_REQUIRED tirvo_service)
  tirvo_add_resource_lock(tirvo_service ${ARGN})
endfunction()

# The service's own checks (host-side Python).
add_test(NAME test_service_selftest COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/service/test_service_test.py)
set_tests_properties(test_service_selftest PROPERTIES
  ENVIRONMENT "TIRVO_BUILD_DIR=${CMAKE_BINARY_DIR};TIRVO_TEST_PORT=${TIRVO_SERVICE_PORT}")
tirvo_use_test_service(test_service_selftest)
