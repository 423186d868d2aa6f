# cmake --install: the engine and its tool in bin/, the packed sample game in
# share/velmira/sample/ (read-only once installed: its saves go to the player's data
# folder) with its launcher velmira-sample and a desktop entry that starts it, its icon in the hicolor theme, AppStream
# metainfo, the man pages, the README and the author's reference (docs/authoring/). CPack
# makes a .deb of the same tree whose dependencies dpkg-shlibdeps reads from the libraries
# the programs link.
include(GNUInstallDirs)

set(VELMIRA_APP_ID org.velmira.Velmira)
set(VERSION ${PROJECT_VERSION})
set(dist ${CMAKE_SOURCE_DIR}/dist)
set(dist_out ${CMAKE_BINARY_DIR}/dist)
configure_file(${dist}/${VELMIRA_APP_ID}.desktop.in ${dist_out}/${VELMIRA_APP_ID}.desktop @ONLY)
configure_file(${dist}/${VELMIRA_APP_ID}.metainfo.xml.in ${dist_out}/${VELMIRA_APP_ID}.metainfo.xml
               @ONLY)
configure_file(${dist}/velmira.6 ${dist_out}/velmira.6 @ONLY)
configure_file(${dist}/velmira-tool.1 ${dist_out}/velmira-tool.1 @ONLY)

install(TARGETS velmira velmira-tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The sample's launcher finds the game from its own place, so the prefix is chosen at
# install time (cmake --install --prefix, the package's /usr) and the entry names no path.
install(PROGRAMS ${dist}/velmira-sample DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_BINARY_DIR}/data/system.dat
        DESTINATION ${CMAKE_INSTALL_DATADIR}/velmira/sample/data)
install(FILES ${CMAKE_BINARY_DIR}/sample_movie/dawn.ogv
        DESTINATION ${CMAKE_INSTALL_DATADIR}/velmira/sample/movie)
install(FILES ${dist_out}/${VELMIRA_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${dist_out}/${VELMIRA_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${dist}/velmira.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${VELMIRA_APP_ID}.svg)
install(FILES ${dist_out}/velmira.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${dist_out}/velmira-tool.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The author's reference keeps its place beside the README, so that its links to it hold.
file(GLOB authoring_docs ${CMAKE_SOURCE_DIR}/docs/authoring/*.md)
install(FILES ${authoring_docs} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs/authoring)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmira)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Velmira developers <velmira@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "visual-novel engine, with a short sample game")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The message text is drawn with the IPA fonts; no library names them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, fonts-ipafont-mincho")
# Movies need GStreamer's plug-ins, which the programs load at run time (dpkg-shlibdeps
# cannot see them): Ogg, Theora, Vorbis, conversion and scaling come with -base, the
# desktop's audio sink with -good.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good")
set(CPACK_STRIP_FILES ON)
include(CPack)
