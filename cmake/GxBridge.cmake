# Java bridges: a shared library of native methods and the Java classes
# whose natives it holds.
#
# gx_add_bridge(NAME <name> SOURCES <files...> JAVA <files...>
#               [JAVA_DEPENDS <bridge names...>] [LINK <libraries...>]
#               [CLASSID <{...}>...] [NO_KIT] [TEST_ONLY])
#   Compiles the Java sources with OpenJDK 17's javac (GX_JVM_HOME, never
#   another JDK of the machine) into share/gx/java/<name>.jar, with the jars
#   of JAVA_DEPENDS on the class path, and writes the JNI headers of their
#   native methods (the library's sources include them). Builds lib<name>.so
#   with hidden visibility, exporting only the Java_* entry points and
#   JNI_OnLoad, linked with the bridge helper set (gxjbkit, whole: its
#   JNI_OnLoad caches the classes it uses) unless NO_KIT, libgxjvm and
#   libgxbase. TEST_ONLY: a bridge of the tests, not installed. CLASSID: the
#   bridge is a module of the engine as well: it links the module entry glue,
#   exports it too, and its class ids go into the module registry.
#
# gx_add_vm_tests(<dir> LINK <libraries...> JARS <bridge names...>)
#   Every <dir>/*_test.cpp as a test program that runs a VM (one a program,
#   started by gxjb_test_vm.h with -Xcheck:jni): the jars on its class path,
#   the build's libraries on its library path. A test fails when the VM
#   reports a misuse of JNI. Not under the thread sanitizer (the VM's own
#   threads are not instrumented); under the address sanitizer the VM
#   handles SIGSEGV itself.

set(GX_JVM_HOME /usr/lib/jvm/java-17-openjdk-amd64)
set(GX_JAVA_DIR ${CMAKE_BINARY_DIR}/share/gx/java)
file(MAKE_DIRECTORY ${GX_JAVA_DIR})
# FindJava would take whatever JDK comes first on the machine: name ours.
set(Java_JAVA_EXECUTABLE ${GX_JVM_HOME}/bin/java CACHE FILEPATH "" FORCE)
set(Java_JAVAC_EXECUTABLE ${GX_JVM_HOME}/bin/javac CACHE FILEPATH "" FORCE)
set(Java_JAR_EXECUTABLE ${GX_JVM_HOME}/bin/jar CACHE FILEPATH "" FORCE)
set(Java_JAVADOC_EXECUTABLE ${GX_JVM_HOME}/bin/javadoc CACHE FILEPATH "" FORCE)
find_package(Java 17 EXACT REQUIRED COMPONENTS Development)
include(UseJava)

function(gx_add_bridge)
  cmake_parse_arguments(B "NO_KIT;TEST_ONLY" "NAME" "SOURCES;JAVA;JAVA_DEPENDS;LINK;CLASSID" ${ARGN})
  if(NOT B_NAME OR NOT B_SOURCES OR NOT B_JAVA)
    message(FATAL_ERROR "gx_add_bridge needs NAME, SOURCES and JAVA")
  endif()
  set(jars)
  foreach(dep IN LISTS B_JAVA_DEPENDS)
    list(APPEND jars ${dep}_jar)
  endforeach()
  add_jar(${B_NAME}_jar SOURCES ${B_JAVA} INCLUDE_JARS ${jars}
          OUTPUT_NAME ${B_NAME} OUTPUT_DIR ${GX_JAVA_DIR}
          GENERATE_NATIVE_HEADERS ${B_NAME}_jni DESTINATION ${CMAKE_CURRENT_BINARY_DIR}/jni/${B_NAME})

  add_library(${B_NAME} SHARED ${B_SOURCES})
  set_target_properties(${B_NAME} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${B_NAME} PRIVATE ${B_NAME}_jni gx_headers gxjvm gxbase ${B_LINK})
  if(NOT B_NO_KIT)
    target_link_libraries(${B_NAME} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,gxjbkit>")
  endif()
  set(map ${CMAKE_BINARY_DIR}/exports/${B_NAME}.map)
  set(glue)
  if(B_CLASSID)
    target_link_libraries(${B_NAME} PRIVATE gx_module_glue)
    foreach(sym IN LISTS GX_ENTRY_GLUE)
      string(APPEND glue "    ${sym};\n")
    endforeach()
    gx_register_module_classes(${B_NAME} "${B_TEST_ONLY}" ${B_CLASSID})
  endif()
  file(WRITE ${map} "{\n  global:\n    Java_*;\n    JNI_OnLoad;\n${glue}  local: *;\n};\n")
  target_link_options(${B_NAME} PRIVATE "LINKER:--version-script=${map}" "LINKER:-Bsymbolic")
  set_property(TARGET ${B_NAME} APPEND PROPERTY LINK_DEPENDS ${map})
  add_dependencies(${B_NAME} ${B_NAME}_jar)
  if(NOT B_TEST_ONLY)
    install(TARGETS ${B_NAME} LIBRARY DESTINATION lib)
    install_jar(${B_NAME}_jar DESTINATION share/gx/java)
  endif()
endfunction()

function(gx_add_vm_tests dir)
  cmake_parse_arguments(T "" "" "LINK;JARS" ${ARGN})
  if(GX_TSAN)
    return()
  endif()
  set(classPath)
  foreach(jar IN LISTS T_JARS)
    list(APPEND classPath ${GX_JAVA_DIR}/${jar}.jar)
  endforeach()
  string(REPLACE ";" ":" classPath "${classPath}")
  gx_add_tests(${dir} LINK ${T_LINK} gxjb_testing)
  foreach(target IN LISTS GX_ADDED_TESTS)
    foreach(jar IN LISTS T_JARS)
      add_dependencies(${target} ${jar}_jar)
      if(TARGET ${jar})
        add_dependencies(${target} ${jar})
      endif()
    endforeach()
    set_property(TEST ${target} APPEND PROPERTY ENVIRONMENT
      "GX_JVM_CLASS_PATH=${classPath}"
      "GX_JVM_LIBRARY_PATH=${CMAKE_LIBRARY_OUTPUT_DIRECTORY}"
      "ASAN_OPTIONS=handle_segv=0:allow_user_segv_handler=1:detect_leaks=0")
    set_property(TEST ${target} PROPERTY FAIL_REGULAR_EXPRESSION
      "WARNING in native method" "FATAL ERROR in native method")
  endforeach()
endfunction()
