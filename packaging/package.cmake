# Manual pages and the Debian documentation files, installed with the program, and the
# Debian package made from the whole installation (cpack -G DEB, see scripts/package.sh).
include(GNUInstallDirs)

set(DEBIAN_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/tessarin)
set(GZIPPED_DIR ${PROJECT_BINARY_DIR}/gzipped)

# Debian wants manual pages and changelogs compressed with gzip -9n: best compression,
# and neither name nor time stamp inside, so that every build gives the same bytes.
function(install_gzipped source output destination)
  set(gzipped ${GZIPPED_DIR}/${output})
  get_filename_component(folder ${gzipped} DIRECTORY)
  add_custom_command(OUTPUT ${gzipped}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND sh -c "gzip -9n -c \"$0\" > \"$1\"" ${source} ${gzipped}
    DEPENDS ${source} VERBATIM)
  string(MAKE_C_IDENTIFIER "gzip_${output}" target)
  add_custom_target(${target} ALL DEPENDS ${gzipped})
  install(FILES ${gzipped} DESTINATION ${destination})
endfunction()

install_gzipped(${CMAKE_CURRENT_LIST_DIR}/man/tessarin.1 de/tessarin.1.gz ${CMAKE_INSTALL_MANDIR}/man1)
install_gzipped(${CMAKE_CURRENT_LIST_DIR}/man/en/tessarin.1 en/tessarin.1.gz ${CMAKE_INSTALL_MANDIR}/en/man1)
install_gzipped(${CMAKE_CURRENT_LIST_DIR}/debian/changelog changelog.gz ${DEBIAN_DOC_DIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright DESTINATION ${DEBIAN_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessarin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tessarin-Team <tessarin@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "catalogue of films and games on CDs")
set(CPACK_PACKAGE_DESCRIPTION [[
Tessarin keeps a private catalogue of films and games on CDs: a film list
and a game list with editing fields, a lending list and two wish lists,
sorting, search, a table overview with a detail view, statistics, and
exports to text, HTML, DIF and Excel workbooks. Its interface is German.

Deutsch: Tessarin verwaltet eine private Sammlung von Filmen und Spielen
auf CDs: Film- und Spieleliste mit Eingabefeldern, Verleihliste und zwei
Wunschlisten, Sortieren, Suche, Tabellenübersicht mit Detailansicht,
Statistik und Exporte als Text, HTML, DIF und Excel-Arbeitsmappe.]])

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so no link names them: the SVG image plugin (the window icon) and
# Qt's German translations (the standard dialogs).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
