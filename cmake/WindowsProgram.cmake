# A program of the Windows build: a GUI program (no console window opens beside it) with its
# icon, version information and manifest compiled in by windres.
function(orvana_windows_program target description)
  set(gui ${PROJECT_SOURCE_DIR}/platform/win32/gui)
  set(PROGRAM_NAME ${target})
  set(PROGRAM_DESCRIPTION "${description}")
  set(VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
  set(VERSION_DOTS "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
  set(ICON_FILE ${PROJECT_SOURCE_DIR}/assets/orvana.ico)
  set(MANIFEST_FILE ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest)
  configure_file(${gui}/program.manifest ${MANIFEST_FILE} @ONLY)
  configure_file(${gui}/program.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}.rc PROPERTIES
                              OBJECT_DEPENDS "${ICON_FILE};${MANIFEST_FILE}")
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc ${gui}/ParentConsole.cpp)
  set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
endfunction()
