# The installed package: the three libraries, their headers, a CMake package
# (find_package(Palvex CONFIG) gives Palvex::palvex, Palvex::rkgeom and
# Palvex::rkfontmgr) and a pkg-config file. OpenCASCADE stays private to
# librkgeom and libpalvex: the bridges' headers are not installed and no other header
# includes it.
include(CMakePackageConfigHelpers)

install(TARGETS rkgeom rkfontmgr palvex EXPORT PalvexTargets
  LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}")
# The host finds the libraries of its own prefix, wherever that is.
set_target_properties(palvex_cli PROPERTIES INSTALL_RPATH "\$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
install(TARGETS palvex_cli RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

install(DIRECTORY platform/rkgeom platform/fontmgr platform/win platform/iw
  DESTINATION "${PALVEX_INSTALL_INCLUDEDIR}"
  FILES_MATCHING PATTERN "*.h"
  PATTERN "occt" EXCLUDE)
install(DIRECTORY src/
  DESTINATION "${PALVEX_INSTALL_INCLUDEDIR}"
  FILES_MATCHING PATTERN "*.h")

set(PALVEX_CMAKE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/Palvex")
install(EXPORT PalvexTargets NAMESPACE Palvex:: DESTINATION "${PALVEX_CMAKE_DIR}")
configure_package_config_file(cmake/PalvexConfig.cmake.in "${CMAKE_BINARY_DIR}/PalvexConfig.cmake"
  INSTALL_DESTINATION "${PALVEX_CMAKE_DIR}")
write_basic_package_version_file("${CMAKE_BINARY_DIR}/PalvexConfigVersion.cmake"
  VERSION "${PROJECT_VERSION}" COMPATIBILITY SameMinorVersion)
install(FILES "${CMAKE_BINARY_DIR}/PalvexConfig.cmake" "${CMAKE_BINARY_DIR}/PalvexConfigVersion.cmake"
  DESTINATION "${PALVEX_CMAKE_DIR}")

# Relative to the file's own folder, so that any --prefix of the install holds.
file(RELATIVE_PATH PALVEX_PC_TO_PREFIX "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
string(REGEX REPLACE "/$" "" PALVEX_PC_TO_PREFIX "${PALVEX_PC_TO_PREFIX}")
configure_file(cmake/palvex.pc.in "${CMAKE_BINARY_DIR}/palvex.pc" @ONLY)
install(FILES "${CMAKE_BINARY_DIR}/palvex.pc" DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
