# The library, vornic.h, the headers that a loadable instrument builds on, and the two ways of
# finding them: find_package(Vornic) and pkg-config.
include(CMakePackageConfigHelpers)

set(headers ${CMAKE_INSTALL_INCLUDEDIR}/vornic)
set(package ${CMAKE_INSTALL_LIBDIR}/cmake/Vornic)

install(TARGETS vornic vornic_instrument_kit EXPORT Vornic)
install(DIRECTORY src/base src/dsp src/fields DESTINATION ${headers} FILES_MATCHING PATTERN *.h
        PATTERN ConfigScanner.h EXCLUDE)
install(FILES include/vornic/vornic.h DESTINATION ${headers})
install(DIRECTORY src/instruments/common DESTINATION ${headers}/instruments
        FILES_MATCHING PATTERN *.h)
foreach(header BusSlot FunctionTable Instrument InstrumentList NoteBuffers NoteMemory NoteQueue Registry commands dso hostEvents)
  install(FILES src/engine/${header}.h DESTINATION ${headers}/engine)
endforeach()

install(EXPORT Vornic NAMESPACE Vornic:: FILE VornicConfig.cmake DESTINATION ${package})
write_basic_package_version_file(VornicConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/VornicConfigVersion.cmake DESTINATION ${package})

# Relative to the file itself, so that it holds for whatever prefix `cmake --install` is given.
file(RELATIVE_PATH pc_to_prefix ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
configure_file(cmake/vornic.pc.in vornic.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vornic.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
