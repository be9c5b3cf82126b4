# The README's walk-throughs as tests (tests/scenarios/*_test.sh): each
# drives the user's scripts over the programs of this build tree (GX_BUILD:
# the scripts then install and build nothing). The demo-based ones share the
# demo's database directory of the tree and take turns.
file(GLOB scenarios CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/scenarios/*_test.sh)
# The thread sanitizer's build has no Java bridges (the VM's own threads are
# not instrumented): there the Java page walk-through is not run, and the
# demo's walk-through passes over its Java pages (GX_SCENARIO_NO_JAVA).
foreach(script IN LISTS scenarios)
  get_filename_component(name ${script} NAME_WE)
  if(GX_TSAN AND name STREQUAL "java_page_test")
    continue()
  endif()
  add_test(NAME scenario_${name} COMMAND bash ${script})
  set_tests_properties(scenario_${name} PROPERTIES ENVIRONMENT "GX_BUILD=${CMAKE_BINARY_DIR}" TIMEOUT 900
                      LABELS scenario)
  if(GX_TSAN)
    set_property(TEST scenario_${name} APPEND PROPERTY ENVIRONMENT "GX_SCENARIO_NO_JAVA=1")
  endif()
  if(NOT name STREQUAL "ledger_test")
    set_tests_properties(scenario_${name} PROPERTIES RESOURCE_LOCK gx_demo_data)
  endif()
endforeach()
