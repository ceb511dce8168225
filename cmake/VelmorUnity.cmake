# Unity build. Parsing the Qt and GoogleTest headers is most of the time of compiling one
# source here, so every target compiles its sources in batches (CMAKE_UNITY_BUILD), which
# parse those headers once per batch. VELMOR_UNITY=OFF compiles source by source.
option(VELMOR_UNITY "Compile each target's sources in batches" ON)
if(VELMOR_UNITY AND NOT VELMOR_FUZZ)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
  # GCC takes a type of an unnamed namespace used by a class of an included file as a
  # header's fault; in a batch every source is an included file, so the warning says nothing.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
  endif()
endif()

# Sources that cannot share a batch with the others of their target: helpers of the same
# name in their unnamed namespaces, kernel headers that clash with the C library's, and
# GLib headers that must come before Qt's keywords. Paths from the project's root.
set(VELMOR_UNITY_ALONE
  catalogues/src/TConceptos.cpp
  catalogues/src/Ttareos.cpp
  collection/src/Trelojes.cpp
  collection/src/terminalops/TChequeousuarios.cpp
  collection/src/terminalops/TSincRelojPc.cpp
  collection/src/terminalops/tRegistrousuarios.cpp
  collection/tests/SensorEnrolmentTest.cpp
  fingerprints/sensor/src/FprintSensor.cpp
  leave/src/TFeriados.cpp
  leave/src/TFormpermisoshora2.cpp
  leave/src/TPermisito.cpp
  leave/src/Tvacaciones.cpp
  leave/tests/LeaveStoreTest.cpp
  personnel/src/Foredicionpersonal.cpp
  personnel/src/PeriodAnalysis.cpp
  personnel/src/StaffReports.cpp
  personnel/src/TPERSONAL.cpp
  personnel/src/TVacacion.cpp
  personnel/src/tAjgrupos1.cpp
  personnel/src/tAjhorario.cpp
  processing/src/GeneratorStore.cpp
  processing/src/OlderPeriodStore.cpp
  processing/src/TIngresysali.cpp
  processing/src/TProcPeriodo.cpp
  processing/src/TProcesarper.cpp
  processing/tests/PeriodCoreTest.cpp
  processing/tests/PeriodStoreTest.cpp
  processing/tests/ReviewDaysTest.cpp
  processing/tests/TIngresysaliTest.cpp
  reports/src/HeaderDataSet.cpp
  reports/src/absences/Tfaltas.cpp
  reports/src/kardex/KardexCalendar.cpp
  reports/src/kardex/TKardexPers22.cpp
  reports/src/weekly/WeeklyHours.cpp
  reports/tests/BuiltCatalogueTest.cpp
  reports/tests/HeaderDataSetTest.cpp
  reports/tests/LeaveListingsTest.cpp
  reports/tests/ListingFormTest.cpp
  reports/tests/PunchReviewTest.cpp
  reports/tests/ReportHeaderTest.cpp
  reports/tests/ReportPrinterTest.cpp
  reports/tests/TemplateHeaderFitTest.cpp
  schema/src/TIndexArchivos.cpp
  schema/src/factualizardatos.cpp
  school/src/TFrmCiclo.cpp
  school/src/TeacherReports.cpp
  school/src/ThsPerson.cpp
  school/src/frmManLectivo.cpp
  school/tests/PickListTest.cpp
  school/tests/WeeklyReviewTest.cpp
  shell/src/app/ProgramProfile.cpp
  shell/src/forms/TFrmConectaBD.cpp
  shell/src/operators/TOperadores.cpp
  shell/src/time/ShiftDays.cpp
  shell/src/worktables/WorkTables.cpp
  shell/tests/ShiftDaysTest.cpp
  terminal/api/src/ExportsUsbEnrol.cpp
  terminal/transport/src/SerialSpeed.cpp
  velmorpro/tests/RoadTest.cpp
)

# Every target of DIR and the directories below it.
function(_velmor_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _velmor_targets_below(${sub} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# What TARGET links: its interface's links for an interface library.
function(_velmor_links_of target out)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
  else()
    get_target_property(links ${target} LINK_LIBRARIES)
  endif()
  set(${out} ${links} PARENT_SCOPE)
endfunction()

# Called once every target is declared: keeps VELMOR_UNITY_ALONE out of the batches.
function(velmor_unity_exceptions)
  if(NOT CMAKE_UNITY_BUILD)
    return()
  endif()
  set(alone "")
  foreach(f IN LISTS VELMOR_UNITY_ALONE)
    list(APPEND alone ${CMAKE_SOURCE_DIR}/${f})
  endforeach()
  _velmor_targets_below(${CMAKE_SOURCE_DIR} targets)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(sources ${t} SOURCES)
    get_target_property(dir ${t} SOURCE_DIR)
    foreach(s IN LISTS sources)
      cmake_path(ABSOLUTE_PATH s BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE path)
      if(path IN_LIST alone)
        set_source_files_properties(${path} TARGET_DIRECTORY ${t} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endforeach()
endfunction()

# The test build compiles the shell and the terminal libraries, with every library of the
# project they link, source by source and without the precompiled header, as scripts/fuzz
# builds them: a source there that does not include what it uses fails in the test build
# itself. The other targets keep their batches.
option(VELMOR_COMPILE_ALONE "Compile the shell and the terminal libraries source by source" OFF)
set(VELMOR_ALONE_TARGETS velmor_shell vemlink ondrasil selvaro velmor_zkwire)

function(_velmor_compile_target_alone target)
  get_property(seen TARGET ${target} PROPERTY VELMOR_COMPILED_ALONE SET)
  if(seen)
    return()
  endif()
  set_property(TARGET ${target} PROPERTY VELMOR_COMPILED_ALONE ON)
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    set_property(TARGET ${target} PROPERTY UNITY_BUILD OFF)
  endif()
  _velmor_links_of(${target} links)
  foreach(l IN LISTS links)
    if(TARGET ${l} AND NOT l MATCHES "::")
      _velmor_compile_target_alone(${l})
    endif()
  endforeach()
endfunction()

# Called once every target is declared, before velmor_precompiled_headers(), which leaves
# the targets marked here out of the precompiled header.
function(velmor_compile_alone)
  if(NOT VELMOR_COMPILE_ALONE OR NOT CMAKE_UNITY_BUILD)
    return()
  endif()
  foreach(t IN LISTS VELMOR_ALONE_TARGETS)
    _velmor_compile_target_alone(${t})
  endforeach()
endfunction()
