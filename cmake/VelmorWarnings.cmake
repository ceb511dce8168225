# Warnings for every target of the project, sanitizers for the test build.
option(VELMOR_TEST_CASES "Register every GoogleTest case as its own CTest test" OFF)
add_compile_options(-Wall -Wextra)

if(VELMOR_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # Line tables are all a sanitizer report needs; full debug information made the test
  # build several times larger and slower to link.
  add_compile_options(-g1)
endif()

# The suites' own code runs under AddressSanitizer alone; the libraries and programs they
# test keep UndefinedBehaviorSanitizer too. Its checks of every pointer and call in the
# GoogleTest macros took about a third of the time the suites' sources took to compile.
function(velmor_suite_sanitizers target)
  if(VELMOR_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=undefined)
  endif()
endfunction()

# lld links the large test executables several times faster than the default linker.
find_program(VELMOR_LLD ld.lld)
if(VELMOR_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# velmor_add_test(name SOURCES ... LIBS ... [PLAIN] [SECONDS n]): one GoogleTest executable
# registered with CTest. Suites run under a QApplication on the offscreen platform, except
# PLAIN ones (the terminal libraries), which use GoogleTest's own main. A suite is one CTest
# test that runs all its cases in one process, so its fixtures and its database are made
# once; VELMOR_TEST_CASES=ON lists every case in CTest instead. SECONDS, about how long a
# suite of a minute or so runs on two cores, makes a parallel run start it first, before
# CTest has measured it, so it is not the one left running alone at the end.
function(velmor_add_test name)
  cmake_parse_arguments(T "PLAIN" "SECONDS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  velmor_suite_sanitizers(${name})
  if(T_PLAIN)
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} velmor_test_main GTest::gtest GTest::gmock)
  endif()
  if(VELMOR_TEST_CASES)
    gtest_discover_tests(${name}
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  else()
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    # VELMOR_ODBC_TWIN: the suite's run through ODBC, which velmor_add_odbc_run names; a
    # suite whose programs reach the test database fails without one (testsupport/TestMain).
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VELMOR_ODBC_TWIN=none")
    if(T_SECONDS)
      set_tests_properties(${name} PROPERTIES COST ${T_SECONDS})
    endif()
  endif()
endfunction()

# The suite `name` run once more with the programs under test reaching the test server
# through an ODBC data source (the MariaDB ODBC driver) instead of the MySQL client, as
# "<name>_odbc" with the label "odbc" (the test support reads VELMOR_DB_SOURCE). Every
# suite whose programs are handed the test database has one, and only those. SKIP names
# cases left to the MySQL run: only those that take a minute or more through ODBC in the
# test build (reads and writes of tens of thousands of rows), each said where it is
# skipped. SECONDS as for velmor_add_test.
function(velmor_add_odbc_run name)
  cmake_parse_arguments(O "" "SECONDS" "SKIP" ${ARGN})
  set(environment "QT_QPA_PLATFORM=offscreen;VELMOR_DB_SOURCE=odbc")
  if(O_SKIP)
    list(JOIN O_SKIP ":" skipped)
    list(APPEND environment "GTEST_FILTER=-${skipped}")
  endif()
  if(VELMOR_TEST_CASES)
    gtest_discover_tests(${name}
      TEST_SUFFIX .odbc
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VELMOR_DB_SOURCE=odbc" LABELS odbc) # every case
  else()
    add_test(NAME ${name}_odbc COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    list(APPEND environment "VELMOR_ODBC_TWIN=${name}_odbc")
    set_tests_properties(${name}_odbc PROPERTIES ENVIRONMENT "${environment}" LABELS odbc)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VELMOR_ODBC_TWIN=${name}_odbc")
    if(O_SECONDS)
      set_tests_properties(${name}_odbc PROPERTIES COST ${O_SECONDS})
    endif()
  endif()
endfunction()
