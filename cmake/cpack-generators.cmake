# Read by cpack once per generator (CPACK_PROJECT_CONFIG_FILE): the .deb
# installs under /usr (from its component "deb"), an archive unpacks into one
# folder named as the archive, holding the whole default install.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
else()
  set(CPACK_PACKAGING_INSTALL_PREFIX "")
  set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()
