# cmake --install: the programs in games/ (/usr/games in the package, as Debian keeps
# games; VELMIRA_GAMESDIR), their modules in lib/<multiarch>/velmira/ (VELMIRA_MODULEDIR), the packed sample game in share/velmira/sample/ (read-only once installed) with
# its launcher velmira-sample, which keeps the saves among the player's data, a desktop
# entry that starts it, its icon in the hicolor theme (the SVG and PNGs the build draws),
# AppStream metainfo, the man pages, the README, licence and changelog and the author's
# reference (docs/authoring/). CPack makes a
# .deb of the same tree whose dependencies dpkg-shlibdeps reads from the libraries the
# programs link; lintian accepts it (tests/install).
include(GNUInstallDirs)

set(VELMIRA_APP_ID org.velmira.Velmira)
# Who the package names as its maintainer; a distribution's packager sets their own.
set(VELMIRA_MAINTAINER "The Velmira developers <developers@velmira.org>"
    CACHE STRING "The Maintainer field of the .deb")
set(VERSION ${PROJECT_VERSION})
set(dist ${CMAKE_SOURCE_DIR}/dist)
set(dist_out ${CMAKE_BINARY_DIR}/dist)

# The sample's product ID, from its settings: the class of its window, which the desktop
# entry names, and the folder of its saves.
file(STRINGS ${CMAKE_SOURCE_DIR}/game/config/system.txt product_line REGEX "^ProductID=")
string(REGEX REPLACE "^ProductID=([^\r]*).*$" "\\1" SAMPLE_PRODUCT_ID "${product_line}")
if(NOT SAMPLE_PRODUCT_ID MATCHES "^[A-Za-z0-9._-]+$")
  message(FATAL_ERROR "game/config/system.txt: no ProductID of plain ASCII")
endif()

# The changelog's newest entry is this version's.
file(STRINGS ${dist}/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^velmira \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "dist/changelog: its first entry is not version ${PROJECT_VERSION}")
endif()

configure_file(${dist}/${VELMIRA_APP_ID}.metainfo.xml.in ${dist_out}/${VELMIRA_APP_ID}.metainfo.xml
               @ONLY)
configure_file(${dist}/velmira-sample ${dist_out}/velmira-sample @ONLY)
# Man pages and the changelog go compressed, as distributions ship them (gzip -n: no name
# or time stamp inside, so every build makes the same bytes).
foreach(page velmira.6 velmira-sample.6 velmira-tool.1)
  configure_file(${dist}/${page} ${dist_out}/${page} @ONLY)
  execute_process(COMMAND gzip -9nc ${dist_out}/${page} OUTPUT_FILE ${dist_out}/${page}.gz
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
configure_file(${dist}/changelog ${dist_out}/changelog COPYONLY)
execute_process(COMMAND gzip -9nc ${dist_out}/changelog OUTPUT_FILE ${dist_out}/changelog.gz
                COMMAND_ERROR_IS_FATAL ANY)

# The emblem as the icon theme's PNGs, drawn by the engine's own icon code.
add_executable(make_icons ${CMAKE_SOURCE_DIR}/tools/icons/make_icons.cpp)
target_link_libraries(make_icons PRIVATE velmira_core PkgConfig::LIBPNG)
set(icons_dir ${CMAKE_BINARY_DIR}/icons)
add_custom_command(
  OUTPUT ${icons_dir}/icons.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${icons_dir}
  COMMAND make_icons ${icons_dir} ${VELMIRA_APP_ID}
  COMMAND ${CMAKE_COMMAND} -E touch ${icons_dir}/icons.stamp
  DEPENDS make_icons
  COMMENT "Drawing the icon theme's PNG icons"
  VERBATIM)
add_custom_target(icons ALL DEPENDS ${icons_dir}/icons.stamp)

install(TARGETS velmira velmira-tool RUNTIME DESTINATION ${VELMIRA_GAMESDIR})
# The modules in the programs' private folder (platform/modules.h), not executable, as
# shared objects are installed.
install(TARGETS ${VELMIRA_MODULES} LIBRARY DESTINATION ${VELMIRA_MODULEDIR}
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# The launcher finds the game from its own place, so the prefix is chosen at install time
# (cmake --install --prefix, the package's /usr).
install(PROGRAMS ${dist_out}/velmira-sample DESTINATION ${VELMIRA_GAMESDIR})
install(FILES ${CMAKE_BINARY_DIR}/data/system.dat
        DESTINATION ${CMAKE_INSTALL_DATADIR}/velmira/sample/data)
install(FILES ${CMAKE_BINARY_DIR}/sample_movie/dawn.ogv
        DESTINATION ${CMAKE_INSTALL_DATADIR}/velmira/sample/movie)
# The desktop entry starts the launcher by its path, which is known only once the prefix
# is (games/ is on the system's search path only under /usr).
install(CODE "
  set(SAMPLE_PRODUCT_ID [[${SAMPLE_PRODUCT_ID}]])
  set(VELMIRA_APP_ID [[${VELMIRA_APP_ID}]])
  set(LAUNCHER \"\${CMAKE_INSTALL_PREFIX}/${VELMIRA_GAMESDIR}/velmira-sample\")
  set(entry \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/${VELMIRA_APP_ID}.desktop\")
  message(STATUS \"Installing: \${entry}\")
  configure_file([[${dist}/${VELMIRA_APP_ID}.desktop.in]] \"\${entry}\" @ONLY)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${entry}\")
")
install(FILES ${dist_out}/${VELMIRA_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${dist}/velmira.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${VELMIRA_APP_ID}.svg)
install(DIRECTORY ${icons_dir}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor
        FILES_MATCHING PATTERN "*.png")
install(FILES ${dist_out}/velmira.6.gz ${dist_out}/velmira-sample.6.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${dist_out}/velmira-tool.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${dist}/copyright ${dist_out}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The author's reference keeps its place beside the README, so that its links to it hold.
file(GLOB authoring_docs ${CMAKE_SOURCE_DIR}/docs/authoring/*.md)
install(FILES ${authoring_docs} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs/authoring)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmira)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${VELMIRA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELMIRA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "visual-novel engine, with a short sample game")
# The extended description, in lines as the control file holds them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Velmira plays visual novels: Japanese text page by page in a message\n"
       "window, with ruby, emphasis dots and speakers' colours, over layered\n"
       "pictures with cross-fades and wipes, with music, ambient sound, effects\n"
       "and voices, choices and save slots. A game is a folder of scrambled\n"
       "archives holding its scripts, pictures and sounds.\n"
       "The package has the engine, velmira-tool, which packs and checks games,\n"
       "and the sample game Twilight Lighthouse, a night at a lighthouse, in the\n"
       "desktop's Games menu.")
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
