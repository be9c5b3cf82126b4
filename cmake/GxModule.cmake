# Declaring modules and tests.
#
# gx_add_module(NAME <name> CLASSID <{...}> [<{...}> ...]
#               SOURCES <files...> [EXPORTS <plain functions...>]
#               [MSGDB <files...>] [LINK <libraries...>] [TEST_ONLY])
#   Builds lib<name>.so with hidden visibility. Only the entry glue and the
#   plain functions listed under EXPORTS leave the library (a linker version
#   script enforces it). Message databases are copied to the build's message
#   directory, and the class ids are recorded in the module registry
#   (build/share/gx/modules.txt: "<class id> <library file>") that the engine's
#   loader reads. The class ids are written as the module's C++ constants
#   spell them; the engine test module_class_ids_test loads every row by its
#   class id, so a mismatch fails the tests.
#   TEST_ONLY: a module of the tests: in the build's registry (the tests load
#   it), but neither installed nor in the installed registry. A module
#   declared in a tests folder must say so.
#
# gx_add_module_objects(<name> <sources...>)
#   The object library that holds a module's code, compiled like the module
#   (hidden visibility): the module links it, and its tests link it too, to
#   reach the classes behind the interfaces.
#
# gx_add_tests(<dir> LINK <libraries...>)
#   Every <dir>/*_test.cpp becomes one GoogleTest program registered with ctest,
#   named <prefix>_<file>. The prefix is GX_TEST_PREFIX where the module's
#   folder sets it (the short names the tests are known by, kept when the
#   folders were grouped and renamed), else the name of the folder above <dir>.

set(GX_ENTRY_GLUE
  DllGetClassObject GXDllGetClassFactory GXDllLockInc GXDllLockDec GXDllCanUnload DllCanUnloadNow)

function(gx_add_module)
  cmake_parse_arguments(M "TEST_ONLY" "NAME" "CLASSID;SOURCES;EXPORTS;MSGDB;LINK" ${ARGN})
  if(NOT M_NAME OR NOT M_SOURCES)
    message(FATAL_ERROR "gx_add_module needs NAME and SOURCES")
  endif()
  if(NOT M_TEST_ONLY AND CMAKE_CURRENT_SOURCE_DIR MATCHES "/tests(/|$)")
    message(FATAL_ERROR "gx_add_module: ${M_NAME} is declared in a tests folder and must be TEST_ONLY")
  endif()
  add_library(${M_NAME} SHARED ${M_SOURCES})
  set_target_properties(${M_NAME} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${M_NAME} PRIVATE gx_headers gxbase ${M_LINK})
  if(TARGET gx_module_glue)
    target_link_libraries(${M_NAME} PRIVATE gx_module_glue)
  endif()

  set(map ${CMAKE_BINARY_DIR}/exports/${M_NAME}.map)
  set(body "{\n  global:\n")
  foreach(sym IN LISTS GX_ENTRY_GLUE M_EXPORTS)
    string(APPEND body "    ${sym};\n")
  endforeach()
  string(APPEND body "  local: *;\n};\n")
  file(WRITE ${map} "${body}")
  # -Bsymbolic: a module's calls to its own exported entry points (the lock
  # count above all) bind inside the library, never to another module's copy.
  target_link_options(${M_NAME} PRIVATE "LINKER:--version-script=${map}" "LINKER:-Bsymbolic")
  set_property(TARGET ${M_NAME} APPEND PROPERTY LINK_DEPENDS ${map})

  foreach(db IN LISTS M_MSGDB)
    get_filename_component(dbname ${db} NAME)
    configure_file(${db} ${GX_MSGDB_DIR}/${dbname} COPYONLY)
    if(NOT M_TEST_ONLY)
      install(FILES ${db} DESTINATION share/gx/msg)
    endif()
  endforeach()

  gx_register_module_classes(${M_NAME} "${M_TEST_ONLY}" ${M_CLASSID})
  if(NOT M_TEST_ONLY)
    install(TARGETS ${M_NAME} LIBRARY DESTINATION lib)
  endif()
endfunction()

# The class ids of library lib<name>.so in the build's module registry (and
# the installed one unless test_only).
function(gx_register_module_classes name test_only)
  set_property(GLOBAL APPEND PROPERTY GX_MODULE_TARGETS ${name})
  foreach(id IN LISTS ARGN)
    set_property(GLOBAL APPEND PROPERTY GX_MODULE_REGISTRY "${id} lib${name}.so")
    if(NOT test_only)
      set_property(GLOBAL APPEND PROPERTY GX_MODULE_REGISTRY_INSTALLED "${id} lib${name}.so")
    endif()
  endforeach()
endfunction()

function(gx_add_module_objects name)
  add_library(${name} OBJECT ${ARGN})
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC gx_headers gx_module_glue gxbase)
endfunction()

function(gx_registry_text property out)
  get_property(rows GLOBAL PROPERTY ${property})
  set(text "# class id, library file: written by the build\n")
  foreach(row IN LISTS rows)
    string(APPEND text "${row}\n")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Called once at the end of the top-level list file: the build's registry
# (every module, test modules too) and the one that is installed.
function(gx_write_module_registry)
  gx_registry_text(GX_MODULE_REGISTRY text)
  file(WRITE ${CMAKE_BINARY_DIR}/share/gx/modules.txt "${text}")
  gx_registry_text(GX_MODULE_REGISTRY_INSTALLED text)
  file(WRITE ${CMAKE_BINARY_DIR}/share/gx/installed/modules.txt "${text}")
  install(FILES ${CMAKE_BINARY_DIR}/share/gx/installed/modules.txt DESTINATION share/gx)
  if(TARGET engine_module_class_ids_test)
    get_property(modules GLOBAL PROPERTY GX_MODULE_TARGETS)
    add_dependencies(engine_module_class_ids_test ${modules})
  endif()
endfunction()

function(gx_add_tests dir)
  cmake_parse_arguments(T "" "" "LINK;LABELS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  set(added)
  foreach(src IN LISTS tests)
    get_filename_component(base ${src} NAME_WE)
    if(GX_TEST_PREFIX)
      set(owner ${GX_TEST_PREFIX})
    else()
      get_filename_component(owner ${dir} DIRECTORY)
      get_filename_component(owner ${owner} NAME)
    endif()
    set(target ${owner}_${base})
    add_executable(${target} ${src})
    target_link_libraries(${target} PRIVATE gx_headers ${T_LINK} GTest::gtest_main GTest::gmock Threads::Threads)
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES
      ENVIRONMENT "GX_MSGDB_DIR=${GX_MSGDB_DIR};GX_BUILD_DIR=${CMAKE_BINARY_DIR};GX_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
    if(T_LABELS)
      set_tests_properties(${target} PROPERTIES LABELS "${T_LABELS}")
    endif()
    list(APPEND added ${target})
  endforeach()
  if(GX_TEST_TMPDIR)
    gx_test_tmpdir(${added})
  endif()
  set(GX_ADDED_TESTS ${added} PARENT_SCOPE)  # the test targets made, for the caller
endfunction()

# gx_test_tmpdir(<tests...>)
#   Gives the tests a TMPDIR in this directory's build tree, so that the
#   programs they run keep their temporary files there and not in a shared
#   system folder. gx_add_tests calls it for its tests in a directory that
#   sets GX_TEST_TMPDIR (its subdirectories inherit it).
function(gx_test_tmpdir)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/test-tmp)
  file(MAKE_DIRECTORY ${dir})
  foreach(test IN LISTS ARGN)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "TMPDIR=${dir}")
  endforeach()
endfunction()
