# Run by CPack once it has installed into its staging folder (as DESTDIR): Debian looks for a
# package's licence in /usr/share/doc/PACKAGE/copyright, a name a plain install has no use for.
file(INSTALL "${CPACK_RESOURCE_FILE_LICENSE}"
  DESTINATION "${CPACK_PACKAGING_INSTALL_PREFIX}/share/doc/${CPACK_PACKAGE_NAME}"
  RENAME copyright)
