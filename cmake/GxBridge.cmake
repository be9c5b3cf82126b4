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
# The jars an engine's VM takes (every jar of share/gx/java: the bridges'
# and the sample's), and apart from them the tests' and benchmarks' own,
# which only the programs that name them see.
set(GX_JAVA_DIR ${CMAKE_BINARY_DIR}/share/gx/java)
set(GX_JAVA_TEST_DIR ${CMAKE_BINARY_DIR}/share/gx/java-test)
file(MAKE_DIRECTORY ${GX_JAVA_DIR} ${GX_JAVA_TEST_DIR})
# FindJava would take whatever JDK comes first on the machine: name ours.
set(Java_JAVA_EXECUTABLE ${GX_JVM_HOME}/bin/java CACHE FILEPATH "" FORCE)
set(Java_JAVAC_EXECUTABLE ${GX_JVM_HOME}/bin/javac CACHE FILEPATH "" FORCE)
set(Java_JAR_EXECUTABLE ${GX_JVM_HOME}/bin/jar CACHE FILEPATH "" FORCE)
set(Java_JAVADOC_EXECUTABLE ${GX_JVM_HOME}/bin/javadoc CACHE FILEPATH "" FORCE)
find_package(Java 17 EXACT REQUIRED COMPONENTS Development)
include(UseJava)

# gx_jar_path(<out> <name>): the file of the jar <name> (the target
# <name>_jar): in share/gx/java-test for a test's or benchmark's jar made
# before the call, else in share/gx/java.
function(gx_jar_path out name)
  set(file ${GX_JAVA_DIR}/${name}.jar)
  if(TARGET ${name}_jar)
    get_target_property(made ${name}_jar JAR_FILE)
    if(made)
      set(file ${made})
    endif()
  endif()
  set(${out} ${file} PARENT_SCOPE)
endfunction()

# gx_class_path(<out> <name>...): the files of those jars, ':' between them.
function(gx_class_path out)
  set(files)
  foreach(jar IN LISTS ARGN)
    gx_jar_path(path ${jar})
    list(APPEND files ${path})
  endforeach()
  string(REPLACE ";" ":" files "${files}")
  set(${out} ${files} PARENT_SCOPE)
endfunction()

function(gx_add_bridge)
  cmake_parse_arguments(B "NO_KIT;TEST_ONLY" "NAME" "SOURCES;JAVA;JAVA_DEPENDS;LINK;CLASSID" ${ARGN})
  if(NOT B_NAME OR NOT B_SOURCES OR NOT B_JAVA)
    message(FATAL_ERROR "gx_add_bridge needs NAME, SOURCES and JAVA")
  endif()
  set(jars)
  foreach(dep IN LISTS B_JAVA_DEPENDS)
    list(APPEND jars ${dep}_jar)
  endforeach()
  set(jarDir ${GX_JAVA_DIR})
  if(B_TEST_ONLY)
    set(jarDir ${GX_JAVA_TEST_DIR})
  endif()
  add_jar(${B_NAME}_jar SOURCES ${B_JAVA} INCLUDE_JARS ${jars}
          OUTPUT_NAME ${B_NAME} OUTPUT_DIR ${jarDir}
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
    gx_install_product_jar(${B_NAME})
  endif()
endfunction()

# gx_install_product_jar(<name>): installs the jar <name> (target <name>_jar)
# in share/gx/java, where an engine's VM takes it, and counts it among the
# jars that folder may hold (gx_add_java_dir_test).
function(gx_install_product_jar name)
  install_jar(${name}_jar DESTINATION share/gx/java)
  set_property(GLOBAL APPEND PROPERTY GX_PRODUCT_JARS ${name}.jar)
endfunction()

# gx_add_java_dir_test(): a test that share/gx/java holds the product's jars
# and nothing else (no test's or benchmark's jar reaches an engine's class
# path). Called once every jar is declared.
function(gx_add_java_dir_test)
  if(GX_TSAN)
    return()
  endif()
  get_property(jars GLOBAL PROPERTY GX_PRODUCT_JARS)
  list(SORT jars)
  add_test(NAME bridges_java_dir_holds_product_jars_only
           COMMAND ${CMAKE_COMMAND} -DDIR=${GX_JAVA_DIR} "-DEXPECTED=${jars}"
                   -P ${CMAKE_SOURCE_DIR}/cmake/check_java_dir.cmake)
endfunction()

function(gx_add_vm_tests dir)
  cmake_parse_arguments(T "" "" "LINK;JARS" ${ARGN})
  if(GX_TSAN)
    return()
  endif()
  gx_class_path(classPath ${T_JARS})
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

# gx_add_javac_refusals(<dir> JARS <bridge names...>)
#   Every <dir>/*.java as a test that javac refuses the file with the reason
#   its first line names ("// refused: <regular expression>"): code that
#   Java outside the bridges' packages must not be able to write (a native
#   pointer named from Java, say). The jars of JARS on the class path.
function(gx_add_javac_refusals dir)
  cmake_parse_arguments(R "" "" "JARS" ${ARGN})
  if(GX_TSAN)
    return()
  endif()
  gx_class_path(classPath ${R_JARS})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.java)
  foreach(source IN LISTS sources)
    get_filename_component(name ${source} NAME_WE)
    file(STRINGS ${source} reason LIMIT_COUNT 1 REGEX "^// refused: ")
    string(REPLACE "// refused: " "" reason "${reason}")
    if(NOT reason)
      message(FATAL_ERROR "${source} does not begin with \"// refused: <reason>\"")
    endif()
    set(out ${CMAKE_CURRENT_BINARY_DIR}/javac_refused/${name})
    add_test(NAME ${GX_TEST_PREFIX}_javac_refuses_${name}
             COMMAND ${Java_JAVAC_EXECUTABLE} -cp ${classPath} -d ${out} ${source})
    # The reason passes the test; javac's success prints none, so it fails.
    set_tests_properties(${GX_TEST_PREFIX}_javac_refuses_${name} PROPERTIES PASS_REGULAR_EXPRESSION "${reason}")
  endforeach()
endfunction()
