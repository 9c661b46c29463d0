# korvex_add_subdirs(): adds every direct subfolder that holds a CMakeLists.txt,
# so a new area needs no edit of its parent.
function(korvex_add_subdirs)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# korvex_add_test(NAME name SOURCES ... LIBS ... [QT] [SANITIZER_SHARDS n] [SANITIZER_GUARD s])
# One GoogleTest program, its cases discovered when CTest runs (never at build
# time, so a machine without a display builds too). QT marks tests that need
# a Qt platform: they run on the offscreen one unless a display is given.
# SANITIZER_SHARDS splits a long program's cases over n processes in the
# sanitized build, which otherwise runs each program as one process.
# SANITIZER_GUARD sets the hang guard there for a program whose single cases
# move gigabytes through the sanitizer's heap. SERIAL
# runs the program's tests with no other test beside them.
function(korvex_add_test)
  cmake_parse_arguments(T "QT;SERIAL" "NAME;SANITIZER_SHARDS;SANITIZER_GUARD" "SOURCES;LIBS" ${ARGN})
  if(T_QT AND KORVEX_CONSOLE_ONLY)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  target_compile_definitions(${T_NAME} PRIVATE
    KORVEX_SOURCE_DIR="${PROJECT_SOURCE_DIR}" KORVEX_BIN_DIR="${PROJECT_BINARY_DIR}/bin")
  set(environment "LC_ALL=C.UTF-8" ${KORVEX_SANITIZER_ENVIRONMENT})
  if(T_QT)
    list(PREPEND environment "QT_QPA_PLATFORM=offscreen")
  endif()
  set(props ENVIRONMENT "${environment}")
  # A guard against hangs, not a time budget: sanitized code runs several
  # times slower, and the half-gigabyte recording cases with it.
  set(hang_guard 300)
  if(KORVEX_SANITIZE)
    set(hang_guard 1200)
    if(T_SANITIZER_GUARD)
      set(hang_guard ${T_SANITIZER_GUARD})
    endif()
  endif()
  if(KORVEX_SANITIZE)
    # A sanitized process with the tool kit takes seconds to start and to
    # check for leaks at its end: each program runs all its cases at once
    # (the plain build keeps one process per case).
    if(NOT T_SANITIZER_SHARDS)
      set(T_SANITIZER_SHARDS 1)
    endif()
    math(EXPR last "${T_SANITIZER_SHARDS} - 1")
    foreach(shard RANGE ${last})
      set(name ${T_NAME})
      if(T_SANITIZER_SHARDS GREATER 1)
        set(name ${T_NAME}_${shard})
      endif()
      add_test(NAME ${name} COMMAND ${T_NAME})
      set_property(TEST ${name} PROPERTY ${props} GTEST_TOTAL_SHARDS=${T_SANITIZER_SHARDS} GTEST_SHARD_INDEX=${shard})
      set_property(TEST ${name} PROPERTY TIMEOUT ${hang_guard})
      set_property(TEST ${name} PROPERTY RUN_SERIAL ${T_SERIAL})
    endforeach()
  else()
    gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      PROPERTIES ${props} TIMEOUT ${hang_guard} RUN_SERIAL ${T_SERIAL})
  endif()
endfunction()

# korvex_add_resources(target folder)
# Compiles the resource files (*.krc) and images (*.png) of a folder into the
# target as Qt resources, named by their path in the source tree:
# Tonvista/res/Main.krc is read as ":/Tonvista/res/Main.krc".
function(korvex_add_resources target folder)
  get_filename_component(dir ${folder} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB files CONFIGURE_DEPENDS ${dir}/*.krc ${dir}/*.png)
  if(NOT files)
    message(FATAL_ERROR "korvex_add_resources: no .krc or .png files in ${dir}")
  endif()
  file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${dir})
  string(MAKE_C_IDENTIFIER "${target}_${name}" name)
  qt_add_resources(${target} ${name} PREFIX "/" BASE ${PROJECT_SOURCE_DIR} FILES ${files})
endfunction()
