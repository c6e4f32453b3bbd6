# Install rules: the library (libtarnwick.so.1.0.0 with its SONAME link
# libtarnwick.so.1 and the development link libtarnwick.so, or the static
# archive, or Tarnwick.dll with its import library), the public headers under
# include/tarnwick/, a CMake package (find_package(Tarnwick), imported target
# Tarnwick::tarnwick) and a pkg-config file (tarnwick.pc).
#
# Every file installed is relocatable: the CMake package finds the prefix
# from its own location and tarnwick.pc from ${pcfiledir}, so
# `cmake --install BUILD --prefix ANY` gives a working tree.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(TARNWICK_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Tarnwick)

install(TARGETS tarnwick EXPORT TarnwickTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/tarnwick
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  FILES_MATCHING PATTERN "*.h")

# ---- CMake package ---------------------------------------------------------------
install(EXPORT TarnwickTargets
  NAMESPACE Tarnwick::
  FILE TarnwickTargets.cmake
  DESTINATION ${TARNWICK_CMAKE_DIR})
# A static library brings its private dependencies to the host's link.
if(BUILD_SHARED_LIBS)
  set(TARNWICK_CONFIG_STATIC OFF)
else()
  set(TARNWICK_CONFIG_STATIC ON)
endif()
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/TarnwickConfig.cmake.in
  ${PROJECT_BINARY_DIR}/TarnwickConfig.cmake
  INSTALL_DESTINATION ${TARNWICK_CMAKE_DIR})
# 1.x hosts take any 1.y library: the SONAME changes with the major version.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/TarnwickConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/TarnwickConfig.cmake
  ${PROJECT_BINARY_DIR}/TarnwickConfigVersion.cmake
  DESTINATION ${TARNWICK_CMAKE_DIR})

# ---- pkg-config ----------------------------------------------------------------------
# Directories are reached from the .pc file's own directory.
set(TARNWICK_PC_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(TARNWICK_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH TARNWICK_PC_UP "/${TARNWICK_PC_DIR}" "/")
  string(REGEX REPLACE "/$" "" TARNWICK_PC_UP "${TARNWICK_PC_UP}")
  set(TARNWICK_PC_PREFIX "\${pcfiledir}/${TARNWICK_PC_UP}")
endif()
foreach(kind LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${kind}}")
    set(TARNWICK_PC_${kind} "${CMAKE_INSTALL_${kind}}")
  else()
    set(TARNWICK_PC_${kind} "\${prefix}/${CMAKE_INSTALL_${kind}}")
  endif()
endforeach()
get_target_property(TARNWICK_PC_LIBNAME tarnwick OUTPUT_NAME)
if(BUILD_SHARED_LIBS)
  set(TARNWICK_PC_CFLAGS "")
  set(TARNWICK_PC_LIBS_PRIVATE "")
else()
  set(TARNWICK_PC_CFLAGS " -DTARNWICK_STATIC")
  string(STRIP "-pthread ${TARNWICK_PLATFORM_LIBS_PRIVATE}" TARNWICK_PC_LIBS_PRIVATE)
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/tarnwick.pc.in ${PROJECT_BINARY_DIR}/tarnwick.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tarnwick.pc DESTINATION ${TARNWICK_PC_DIR})
