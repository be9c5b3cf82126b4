# Java AppLogics over the sessions, the logins, the application events and
# the evaluator in a running Java engine: the test pages of
# tests/java/gxsessiontest, in the tests' Java directory (not installed),
# on the engine's class path through its JAVA\ClassPath.
if(NOT GX_TSAN)
  get_directory_property(GX_SERVICES_JAVA_BRIDGES DIRECTORY ${CMAKE_SOURCE_DIR}/examples DEFINITION GX_JAVA_BRIDGES)
  file(GLOB javasessiontest_java CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/java/gxsessiontest/*.java)
  add_jar(javasessiontest_jar SOURCES ${javasessiontest_java}
          INCLUDE_JARS jbtypes_jar jbutil_jar jbdata_jar jbdata2_jar jbdatap_jar jbloadq_jar jbtrans_jar jbsession_jar
                       jbstate_jar jbmailbox_jar jbappevent_jar jbappevent2_jar jbapplogic_jar
          OUTPUT_NAME javasessiontest OUTPUT_DIR ${GX_JAVA_TEST_DIR})
  gx_engines_test(java_sessions_engine_test)
  add_dependencies(engines_java_sessions_engine_test distsync statetree sessions gxauth gxpasswd appevents expreval
                   javasessiontest_jar ${GX_SERVICES_JAVA_BRIDGES})
  gx_class_path(javaServicesClassPath javasessiontest)
  target_compile_definitions(engines_java_sessions_engine_test PRIVATE GX_TEST_CLASS_PATH="${javaServicesClassPath}")
  set_property(TEST engines_java_sessions_engine_test APPEND PROPERTY ENVIRONMENT
    "ASAN_OPTIONS=handle_segv=0:allow_user_segv_handler=1:detect_leaks=0")
endif()
