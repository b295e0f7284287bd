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

# The public headers and what they include (PalvexPublicHeaders.cmake has the
# rule), each below its include form's folder.
include(cmake/PalvexPublicHeaders.cmake)
palvex_installed_headers(PALVEX_INSTALLED_HEADERS "${CMAKE_SOURCE_DIR}/platform" "${CMAKE_SOURCE_DIR}/src")
set(palvex_header_folders)
foreach(header IN LISTS PALVEX_INSTALLED_HEADERS)
  get_filename_component(folder "${header}" DIRECTORY)
  foreach(root platform src)
    if(EXISTS "${CMAKE_SOURCE_DIR}/${root}/${header}")
      list(APPEND palvex_headers_in_${folder} "${root}/${header}")
    endif()
  endforeach()
  list(APPEND palvex_header_folders "${folder}")
endforeach()
list(REMOVE_DUPLICATES palvex_header_folders)
foreach(folder IN LISTS palvex_header_folders)
  install(FILES ${palvex_headers_in_${folder}} DESTINATION "${PALVEX_INSTALL_INCLUDEDIR}/${folder}")
endforeach()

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
