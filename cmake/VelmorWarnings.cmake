# Warnings for every target of the project, sanitizers for the test build.
add_compile_options(-Wall -Wextra)

if(VELMOR_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# velmor_add_test(name SOURCES ... LIBS ... [PLAIN]): one GoogleTest executable registered
# with CTest. Suites run under a QApplication on the offscreen platform, except PLAIN ones
# (the terminal libraries), which use GoogleTest's own main.
function(velmor_add_test name)
  cmake_parse_arguments(T "PLAIN" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_PLAIN)
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} velmor_test_main GTest::gtest GTest::gmock)
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
