# Precompiled headers. Every unity batch of a Qt target parses the same standard, Qt and
# GoogleTest headers; a precompiled header made once for the libraries and programs, and
# one for the test suites, takes most of that parsing away. Off wherever sources must show
# that they compile on their own (VELMOR_UNITY=OFF, the fuzz build): a header the PCH
# brings in would hide a missing include there.
option(VELMOR_PCH "Precompile the headers that the Qt sources share" ON)

set(VELMOR_PCH_HEADERS
  <algorithm> <functional> <memory> <optional> <string> <vector>
  <QString> <QStringList> <QList> <QHash> <QVariant> <QDate> <QDateTime> <QFile> <QDir> <QTimer>
  <QSqlQuery>
  <QApplication> <QDialog> <QAction> <QLabel> <QLineEdit> <QPushButton> <QCheckBox> <QRadioButton>
  <QComboBox> <QDateEdit> <QGroupBox> <QVBoxLayout> <QHBoxLayout> <QTableView> <QHeaderView>
  <QStandardItemModel> <QToolBar> <QStatusBar>)

# Whether TARGET links Qt's widgets, directly or through the project's own libraries.
function(_velmor_links_widgets target out)
  get_property(seen GLOBAL PROPERTY _VELMOR_PCH_SEEN_${target} SET)
  if(seen)
    get_property(answer GLOBAL PROPERTY _VELMOR_PCH_SEEN_${target})
    set(${out} ${answer} PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL PROPERTY _VELMOR_PCH_SEEN_${target} OFF)
  set(answer OFF)
  _velmor_links_of(${target} links)
  foreach(l IN LISTS links)
    if(l STREQUAL "Qt6::Widgets" OR l STREQUAL "Qt::Widgets")
      set(answer ON)
      break()
    endif()
    if(TARGET ${l} AND NOT l MATCHES "::")
      _velmor_links_widgets(${l} below)
      if(below)
        set(answer ON)
        break()
      endif()
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY _VELMOR_PCH_SEEN_${target} ${answer})
  set(${out} ${answer} PARENT_SCOPE)
endfunction()

# Sources that must include GLib or kernel headers before any of Qt's, so they cannot start
# with the precompiled header. Paths from the project's root. The other sources that stay out
# of a batch (VELMOR_UNITY_ALONE) take the precompiled header like the batches.
set(VELMOR_PCH_ALONE
  collection/tests/SensorEnrolmentTest.cpp
  fingerprints/sensor/src/FprintSensor.cpp
  terminal/transport/src/SerialSpeed.cpp
)

# Called once every target is declared, after velmor_unity_exceptions() and
# velmor_compile_alone(): every C++ target that links Qt's widgets reuses one of the two
# precompiled headers, except the targets compiled source by source and VELMOR_PCH_ALONE.
function(velmor_precompiled_headers)
  if(NOT VELMOR_PCH OR NOT CMAKE_UNITY_BUILD)
    return()
  endif()
  _velmor_targets_below(${CMAKE_SOURCE_DIR} targets)

  # GCC takes a precompiled header only where every macro defined when it was made is
  # defined alike, so the header is made with the defines of Qt's widgets alone, which
  # every target here has; the SQL headers only lend their folders.
  add_library(velmor_pch_qt OBJECT ${CMAKE_SOURCE_DIR}/cmake/pch/Empty.cpp)
  target_link_libraries(velmor_pch_qt PRIVATE Qt6::Widgets)
  target_include_directories(velmor_pch_qt SYSTEM PRIVATE
    $<TARGET_PROPERTY:Qt6::Sql,INTERFACE_INCLUDE_DIRECTORIES>)
  target_precompile_headers(velmor_pch_qt PRIVATE ${VELMOR_PCH_HEADERS})
  if(VELMOR_BUILD_TESTS)
    add_library(velmor_pch_test OBJECT ${CMAKE_SOURCE_DIR}/cmake/pch/Empty.cpp)
    target_link_libraries(velmor_pch_test PRIVATE Qt6::Widgets GTest::gtest)
    target_include_directories(velmor_pch_test SYSTEM PRIVATE
      $<TARGET_PROPERTY:Qt6::Sql,INTERFACE_INCLUDE_DIRECTORIES>)
    target_precompile_headers(velmor_pch_test PRIVATE ${VELMOR_PCH_HEADERS} <gtest/gtest.h>)
    velmor_suite_sanitizers(velmor_pch_test) # compiled as the suites that take it
  endif()

  set(alone "")
  foreach(f IN LISTS VELMOR_PCH_ALONE)
    list(APPEND alone ${CMAKE_SOURCE_DIR}/${f})
  endforeach()
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    _velmor_links_widgets(${t} widgets)
    get_property(compiled_alone TARGET ${t} PROPERTY VELMOR_COMPILED_ALONE)
    if(NOT widgets OR compiled_alone)
      continue()
    endif()
    get_target_property(links ${t} LINK_LIBRARIES)
    set(donor velmor_pch_qt)
    if(VELMOR_BUILD_TESTS AND ("GTest::gtest" IN_LIST links OR "velmor_test_main" IN_LIST links))
      set(donor velmor_pch_test)
    endif()
    target_precompile_headers(${t} REUSE_FROM ${donor})
    get_target_property(sources ${t} SOURCES)
    get_target_property(dir ${t} SOURCE_DIR)
    foreach(s IN LISTS sources)
      cmake_path(ABSOLUTE_PATH s BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE path)
      if(path IN_LIST alone)
        set_source_files_properties(${path} TARGET_DIRECTORY ${t} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endforeach()
  endforeach()
endfunction()
