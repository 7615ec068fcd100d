# The installed game: `cmake --install` puts the binary in bin/ and its files in share/flagfall/, with a menu entry,
# icons and AppStream metadata; CPack makes a Debian package of the same tree. The binary finds share/flagfall/ by
# its own place, so the prefix can be anything.
include(GNUInstallDirs)

set(FLAGFALL_APP_ID "org.flagfall.Flagfall")
set(FLAGFALL_HOMEPAGE "https://flagfall.org" CACHE STRING "The game's home page; its screenshots/ folder holds the pictures the AppStream metadata names")
set(FLAGFALL_MAINTAINER "The Flagfall developers <developers@flagfall.org>" CACHE STRING "Maintainer named in the package")
set(packaging "${CMAKE_SOURCE_DIR}/packaging")
set(generated "${CMAKE_BINARY_DIR}/packaging")

# Only the binary's view of its data folder is compiled in, so a change of prefix rebuilds one file.
file(RELATIVE_PATH installed_assets "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_DATADIR}/flagfall")
set_source_files_properties("${CMAKE_BINARY_DIR}/layers/engine/engine/data_folder.cpp" PROPERTIES
                            COMPILE_DEFINITIONS "FLAGFALL_INSTALLED_ASSETS=\"${installed_assets}\"")

install(TARGETS flagfall RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(DIRECTORY "${CMAKE_SOURCE_DIR}/assets/baked/" DESTINATION "${CMAKE_INSTALL_DATADIR}/flagfall/baked"
        FILES_MATCHING PATTERN "*.ffmap")
install(DIRECTORY "${CMAKE_SOURCE_DIR}/assets/flags/w1280/" DESTINATION "${CMAKE_INSTALL_DATADIR}/flagfall/flags/w1280"
        FILES_MATCHING PATTERN "*.png")
# Sound files, when the game has any (its effects are synthesised today). The text uses the system's DejaVu fonts,
# a dependency of the package rather than a copy in it.
install(DIRECTORY "${CMAKE_SOURCE_DIR}/assets/sounds/" DESTINATION "${CMAKE_INSTALL_DATADIR}/flagfall/sounds" OPTIONAL)

configure_file("${packaging}/${FLAGFALL_APP_ID}.metainfo.xml.in" "${generated}/${FLAGFALL_APP_ID}.metainfo.xml" @ONLY)
configure_file("${packaging}/flagfall.6" "${generated}/flagfall.6" @ONLY)
configure_file("${packaging}/copyright" "${generated}/copyright" @ONLY)
configure_file("${packaging}/changelog" "${generated}/changelog" @ONLY)
install(FILES "${packaging}/${FLAGFALL_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${generated}/${FLAGFALL_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${packaging}/flagfall.svg" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
install(FILES "${generated}/copyright" DESTINATION "${CMAKE_INSTALL_DOCDIR}")

# Compressed as Debian wants them (no timestamp in the gzip header, so the package is the same on every build).
find_program(FLAGFALL_GZIP gzip REQUIRED)
add_custom_command(OUTPUT "${generated}/flagfall.6.gz" "${generated}/changelog.gz"
                   COMMAND "${FLAGFALL_GZIP}" -9nkf "${generated}/flagfall.6" "${generated}/changelog"
                   DEPENDS "${generated}/flagfall.6" "${generated}/changelog" VERBATIM)
install(FILES "${generated}/flagfall.6.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
install(FILES "${generated}/changelog.gz" DESTINATION "${CMAKE_INSTALL_DOCDIR}")

# Icons of every size a desktop asks for, rendered from the one drawing.
find_program(FLAGFALL_RSVG_CONVERT rsvg-convert REQUIRED)
set(icon_files "")
foreach(size 48 64 128 256 512)
    set(icon "${generated}/icons/${size}x${size}/flagfall.png")
    add_custom_command(OUTPUT "${icon}"
                       COMMAND "${CMAKE_COMMAND}" -E make_directory "${generated}/icons/${size}x${size}"
                       COMMAND "${FLAGFALL_RSVG_CONVERT}" -w ${size} -h ${size} "${packaging}/flagfall.svg" -o "${icon}"
                       DEPENDS "${packaging}/flagfall.svg" VERBATIM)
    list(APPEND icon_files "${icon}")
    install(FILES "${icon}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
endforeach()
add_custom_target(flagfall_install_files ALL DEPENDS ${icon_files} "${generated}/flagfall.6.gz"
                                                     "${generated}/changelog.gz")

# The pictures the AppStream metadata shows, taken by the game itself (campaign screen, a battle, a province
# battle) for the home page's screenshots/ folder: `cmake --build <dir> --target screenshots`.
set(shots "${CMAKE_BINARY_DIR}/screenshots")
add_custom_command(
    OUTPUT "${shots}/campaign.png" "${shots}/battle.png" "${shots}/provinces.png"
    COMMAND "${CMAKE_COMMAND}" -E rm -rf "${shots}/data"
    COMMAND flagfall --headless --frames 5 --data-dir "${shots}/data" --screenshot "${shots}/campaign.png"
    COMMAND flagfall --headless --scene MainScene --frames 240 --data-dir "${shots}/data"
            --screenshot "${shots}/battle.png"
    COMMAND flagfall --headless --scene SingleCountry --frames 120 --data-dir "${shots}/data"
            --screenshot "${shots}/provinces.png"
    COMMAND "${CMAKE_COMMAND}" -E rm -rf "${shots}/data"
    DEPENDS flagfall VERBATIM)
add_custom_target(screenshots DEPENDS "${shots}/campaign.png" "${shots}/battle.png" "${shots}/provinces.png")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME flagfall)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${FLAGFALL_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time territory-conquest game on a world map")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Each level sets your country against a neighbour: press on one of your\nbases, drag to another and let go, and your units march out to take it.\nWin the battle and the enemy's land becomes yours, painted in your flag.\nA campaign across the world's countries and battles over the provinces\nof one country; progress is saved in the player's data folder.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${FLAGFALL_HOMEPAGE}")
# The libraries come from what the binary really links (dpkg-shlibdeps); the fonts are read by path.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/package")
include(CPack)
