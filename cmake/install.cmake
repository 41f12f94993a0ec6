# What `cmake --install` puts under the prefix (/usr/local unless told otherwise), and the
# Debian package that CPack makes of the same tree for /usr.
include(GNUInstallDirs)

install(TARGETS kroveth RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The README is what the about box links to when the build names no web site.
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kroveth)

# The plug-in SDK: the one header a plug-in builds against, the guide to writing one, and the
# built example for players to copy into a game folder's KroPlugin folder.
install(FILES ${PROJECT_SOURCE_DIR}/sdk/kroveth_plugin.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kroveth)
install(FILES ${PROJECT_SOURCE_DIR}/examples/README.md
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kroveth RENAME plugins.md)
install(TARGETS KroExample LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/kroveth/examples)

# The icons under their theme names. The launcher's per-user file type registration names the
# same ones, so files of a registered type show their icon once the package is installed.
set(KROVETH_ICON_SOURCE ${PROJECT_SOURCE_DIR}/src/resources/icons)
set(KROVETH_ICON_SIZES 16 24 32 48 64 128 256)
function(kroveth_install_icon picture context name)
    set(theme ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
    foreach(size IN LISTS KROVETH_ICON_SIZES)
        install(FILES ${KROVETH_ICON_SOURCE}/${picture}-${size}.png
                DESTINATION ${theme}/${size}x${size}/${context} RENAME ${name}.png)
    endforeach()
    install(FILES ${KROVETH_ICON_SOURCE}/${picture}.svg DESTINATION ${theme}/scalable/${context}
            RENAME ${name}.svg)
endfunction()
kroveth_install_icon(kroveth apps kroveth)
kroveth_install_icon(kroveth-map mimetypes application-x-quake3-map)
kroveth_install_icon(kroveth-profile mimetypes application-x-kroveth-profile)
# No demo type is registered yet; the icon is there for the one that will be.
kroveth_install_icon(kroveth-demo mimetypes application-x-quake3-demo)

install(FILES ${PROJECT_SOURCE_DIR}/packaging/kroveth.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/io.github.kroveth.Kroveth.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# `cpack -G DEB` in the release build. The run-time dependencies come from dpkg-shlibdeps (in
# dpkg-dev), which reads what the installed binaries link, so the list cannot go stale.
set(KROVETH_PACKAGE_MAINTAINER "Kroveth developers <kroveth@example.org>"
    CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kroveth)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${KROVETH_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "launcher for Quake III-engine games")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KROVETH_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The icon cache, the menu and the MIME database pick the files up through dpkg triggers, so
# the package needs no maintainer scripts.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "ioquake3 | openarena")
# The long description; CPack puts the summary above it as the synopsis line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Kroveth hosts and joins games of Quake III Arena, ioquake3 and OpenArena.
Pick a map or a recorded demo and a mod, set the game type, limits and
server options, and start the game with a command line built from those
choices. It keeps a catalogue of the game folder's maps (loose and inside
.pk3 archives), demos and mods, writes server and map-cycle scripts, keeps
an address book of servers and saves whole set-ups as profiles. Plug-ins
add pages of their own.")
include(CPack)
