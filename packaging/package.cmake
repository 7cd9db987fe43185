# `cpack` (and `make package` at the top) builds a Debian package that installs
# the game into /usr: /usr/games/murkhollow, /usr/share/games/murkhollow/...

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME murkhollow)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Murkhollow developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small first-person shooter in a dark maze")
# Wrapped for the package's control file, where each line is indented.
set(CPACK_PACKAGE_DESCRIPTION [[
You walk one fixed maze of grey walls, seen through a ray-cast view, and
shoot the green monsters that spawn around it and chase you. After 15
kills a blue exit appears; walk onto it and the next level starts, with
faster and tougher monsters, new music and a red-washed picture.]])

# The DEB generator stages the install through DESTDIR with this as the
# prefix, so the desktop entry written at install time names
# /usr/games/murkhollow, not the staging folder.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The package holds every install rule's files, and those of the component
# `debian`, which only a Debian package has a use for (see install.cmake).
set(CPACK_INSTALL_CMAKE_PROJECTS
  "${CMAKE_BINARY_DIR};${PROJECT_NAME};Unspecified;/"
  "${CMAKE_BINARY_DIR};${PROJECT_NAME};debian;/")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(MURK_PACKAGE_MAINTAINER "The Murkhollow developers <murkhollow@example.org>"
  CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MURK_PACKAGE_MAINTAINER}")
# dpkg-shlibdeps adds the SDL, fontconfig and C++ libraries the executable
# links; the fonts are opened by name at run time, so no tool can see them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation | fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
