# What `cmake --install` puts in place (GNUInstallDirs; DESTDIR and --prefix honoured),
# and the Debian package CPack makes of it (`make package`). Every desktop file is
# named by the one application id, QUORVEL_APP_ID.
set(QUORVEL_PROJECT_URL "https://quorvel.example.org/" CACHE STRING
  "The project's web address, for the AppStream data (home page, screenshots)")

install(TARGETS quorvel quorvel-calc RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES data/${QUORVEL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(data/${QUORVEL_APP_ID}.metainfo.xml.in ${QUORVEL_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${QUORVEL_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES data/icons/${QUORVEL_APP_ID}.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 24 32 48 64 128 256)
  install(FILES data/icons/hicolor/${size}x${size}/apps/${QUORVEL_APP_ID}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# Manual pages and the changelog are installed compressed, as Debian keeps them.
set(compressed)
foreach(source docs/man/quorvel.1 docs/man/quorvel-calc.1 packaging/changelog)
  get_filename_component(name ${source} NAME)
  add_custom_command(OUTPUT ${name}.gz
    COMMAND gzip -9nc ${CMAKE_CURRENT_SOURCE_DIR}/${source} > ${name}.gz
    DEPENDS ${source} VERBATIM)
  list(APPEND compressed ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${compressed})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/quorvel.1.gz ${CMAKE_CURRENT_BINARY_DIR}/quorvel-calc.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES docs/guide.html README.md packaging/copyright
  ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY docs/screenshots DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package. Besides the libraries dpkg-shlibdeps finds, the program needs at
# run time what it loads without linking: Qt's platform plugins, xdg-open for the links
# and a font with the metrics of the layout's (Liberation Sans).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VENDOR "The Quorvel developers")
set(CPACK_PACKAGE_CONTACT "The Quorvel developers <quorvel@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${QUORVEL_PROJECT_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, xdg-utils, fonts-liberation2 | fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "metastable ion calculator for mass spectra
Quorvel finds the parent and fragment ions behind a metastable peak in a
magnetic-sector mass spectrum. Given the apparent mass m* of the peak and the
mass of the molecular ion, it lists every whole-number pair M1 -> M2 whose
m* = M2*M2/M1 fits within 0.07, best fit first, with the neutral loss M1 - M2.
.
The list exports as a tab-separated file for a spreadsheet, and the
command-line program quorvel-calc prints the same rows for scripts.")
include(CPack)
