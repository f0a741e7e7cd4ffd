# What the Debian package installs, and how it is built.
#
# The program and its help file share a folder of their own, since the program looks for
# the help beside itself; bin/quorvel links there, and the desktop menu starts the
# launcher beside them, which prepares the user's working folder first.
set(QUORVEL_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/quorvel)
set(CPACK_PACKAGE_CONTACT "Quorvel developers <maintainers@users.noreply.c-seed-30dc960e.example>")

install(TARGETS etopo5_import quorvel_prepare_tool quorvel_render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS quorvel_geo quorvel_geotiff quorvel_projection LIBRARY DESTINATION ${QUORVEL_MODULE_DIR})
if(QUORVEL_WITH_GUI)
  install(TARGETS quorvel RUNTIME DESTINATION ${QUORVEL_PROGRAM_DIR})
  install(FILES help/Quorvel.HLP DESTINATION ${QUORVEL_PROGRAM_DIR})
  file(RELATIVE_PATH quorvel_link_target /${CMAKE_INSTALL_BINDIR} /${QUORVEL_PROGRAM_DIR}/quorvel)
  install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/quorvel\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(CREATE_LINK \"${quorvel_link_target}\" \"\${link}\" SYMBOLIC)
    message(STATUS \"Installing: \${link} -> ${quorvel_link_target}\")")

  # The launcher finds the import tool from where it is installed, so an unpacked copy
  # of the package works as well as an installed one.
  file(RELATIVE_PATH QUORVEL_IMPORT_FROM_LAUNCHER /${QUORVEL_PROGRAM_DIR}
       /${CMAKE_INSTALL_BINDIR}/etopo5-import)
  configure_file(app/quorvel-desktop.in app/quorvel-desktop @ONLY)
  install(PROGRAMS ${CMAKE_BINARY_DIR}/app/quorvel-desktop DESTINATION ${QUORVEL_PROGRAM_DIR})
  # The menu entry names the launcher by its full path, known only once the prefix is.
  set(entry ${CMAKE_INSTALL_DATADIR}/applications/${QUORVEL_APP_ID}.desktop)
  install(CODE "
    set(QUORVEL_LAUNCHER \"\${CMAKE_INSTALL_PREFIX}/${QUORVEL_PROGRAM_DIR}/quorvel-desktop\")
    configure_file(\"${CMAKE_SOURCE_DIR}/app/quorvel.desktop.in\"
                   \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${entry}\" @ONLY)
    message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${entry}\")")
  configure_file(app/quorvel.metainfo.xml.in app/${QUORVEL_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/app/${QUORVEL_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES app/quorvel.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

# Stripped as Debian's own tools strip, also of the compiler's notes, when the package
# asks for stripped files.
set(quorvel_binaries ${CMAKE_INSTALL_BINDIR}/etopo5-import ${CMAKE_INSTALL_BINDIR}/quorvel-prepare
  ${CMAKE_INSTALL_BINDIR}/quorvel-render
  ${QUORVEL_MODULE_DIR}/${CMAKE_SHARED_MODULE_PREFIX}quorvel-geo${CMAKE_SHARED_MODULE_SUFFIX}
  ${QUORVEL_MODULE_DIR}/${CMAKE_SHARED_MODULE_PREFIX}quorvel-geotiff${CMAKE_SHARED_MODULE_SUFFIX}
  ${QUORVEL_MODULE_DIR}/${CMAKE_SHARED_MODULE_PREFIX}quorvel-projection${CMAKE_SHARED_MODULE_SUFFIX})
if(QUORVEL_WITH_GUI)
  list(APPEND quorvel_binaries ${QUORVEL_PROGRAM_DIR}/quorvel)
endif()
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(binary ${quorvel_binaries})
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${binary}\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()")

# The licence as Debian's machine-readable copyright file, from the one text in LICENSE.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS LICENSE)
file(READ LICENSE quorvel_licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" _ "${quorvel_licence}")
set(QUORVEL_COPYRIGHT "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^.*Copyright \\(c\\) [^\n]*\n\n" "" quorvel_licence "${quorvel_licence}")
string(STRIP "${quorvel_licence}" quorvel_licence)
string(REPLACE "\n\n" "\n.\n" quorvel_licence "${quorvel_licence}")
string(REPLACE "\n" "\n " QUORVEL_LICENSE_TEXT " ${quorvel_licence}")
configure_file(packaging/copyright.in packaging/copyright @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/copyright DESTINATION ${QUORVEL_DOC_DIR})

# The changelog compressed as Debian wants it: best compression, no time stamp.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/packaging/changelog > ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  DEPENDS packaging/changelog)
add_custom_target(changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION ${QUORVEL_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "coloured relief maps of the whole Earth from ETOPO5")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [[
Quorvel turns the ETOPO5 global elevation grid into a coloured relief map of
the whole Earth, in six sizes, two centre meridians and seven colour schemes,
with a colour key, a dotted grid and saving as BMP. Started from the desktop
menu, it works in the folder Quorvel of the documents folder and prepares the
elevation data there from the grid of ferret-datasets.
It also installs quorvel-render, which makes the same maps without a display,
also as GeoTIFFs, and etopo5-import, which converts any global elevation grid
that GDAL reads into the elevation file the program reads.]])
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Run-time libraries are found by dpkg-shlibdeps from the installed binaries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The grid the launcher converts, the folder lookup and the conversion notice.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ferret-datasets, xdg-user-dirs, libnotify-bin")
# Installed files carry no debug information: the build's is stripped on the way in.
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Every file of the package, and the package itself, is dated by the release, as the
# manual pages are: read when cpack runs, this gives its DEB generator the changelog's
# date, so that two builds of one commit make the same package byte for byte.
file(CONFIGURE OUTPUT packaging/release_date.cmake
     CONTENT "set(ENV{SOURCE_DATE_EPOCH} @QUORVEL_RELEASE_EPOCH@)\n" @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/packaging/release_date.cmake)
include(CPack)
