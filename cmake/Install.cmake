# Installing as a desktop program and packaging for Debian.
#   cmake --install build --prefix PREFIX   lays out
#     PREFIX/lib/velmarin/Velmarin/{bin,lib,Resources}   the bundle, as in the build folder
#     PREFIX/bin/velmarin                                 the launcher (a link into the bundle)
#     PREFIX/share/applications, metainfo, icons/hicolor  the desktop's entry, description, icons
#   cpack -G DEB (in the build folder)                    the same as a Debian 12 package

set(VELMARIN_APP_ID org.velmarin.Velmarin)
set(VELMARIN_INSTALL_BUNDLE lib/velmarin/Velmarin)

# The icons at the sizes desktops look for, drawn from the program's own SVG icon.
set(VELMARIN_ICON_SOURCE ${CMAKE_SOURCE_DIR}/resources/Velmarin.svg)
set(VELMARIN_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(VELMARIN_ICON_DIR ${CMAKE_BINARY_DIR}/icons/hicolor)
set(icon_stamp ${CMAKE_BINARY_DIR}/icons.stamp)
add_custom_command(OUTPUT ${icon_stamp}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
    $<TARGET_FILE:rendericon> ${VELMARIN_ICON_SOURCE} ${VELMARIN_ICON_DIR} ${VELMARIN_APP_ID}
    ${VELMARIN_ICON_SIZES}
  COMMAND ${CMAKE_COMMAND} -E touch ${icon_stamp}
  DEPENDS rendericon ${VELMARIN_ICON_SOURCE}
  COMMENT "Drawing the desktop icons")
add_custom_target(velmarin_icons ALL DEPENDS ${icon_stamp})

# The launcher: a relative link, so that the installed tree can be moved as a whole.
set(VELMARIN_LAUNCHER ${CMAKE_BINARY_DIR}/launcher/velmarin)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/launcher)
file(CREATE_LINK ../${VELMARIN_INSTALL_BUNDLE}/bin/Velmarin ${VELMARIN_LAUNCHER} SYMBOLIC)

install(TARGETS Velmarin RUNTIME DESTINATION ${VELMARIN_INSTALL_BUNDLE}/bin)
if(TARGET velmarin_webengine)
  install(TARGETS velmarin_webengine LIBRARY DESTINATION ${VELMARIN_INSTALL_BUNDLE}/lib)
endif()
# Scripts, pictures, the help viewer and its book, with their execute bits.
install(DIRECTORY ${VELMARIN_BUNDLE_DIR}/Resources/ DESTINATION ${VELMARIN_INSTALL_BUNDLE}/Resources
  USE_SOURCE_PERMISSIONS)
install(FILES ${VELMARIN_LAUNCHER} DESTINATION bin)
install(FILES ${CMAKE_SOURCE_DIR}/desktop/${VELMARIN_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/desktop/${VELMARIN_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(DIRECTORY ${VELMARIN_ICON_DIR}/ DESTINATION share/icons/hicolor)
install(FILES ${VELMARIN_ICON_SOURCE} DESTINATION share/icons/hicolor/scalable/apps
  RENAME ${VELMARIN_APP_ID}.svg)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmarin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Rich-text editor with a Japanese interface")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Velmarin keeps ten books of RTFD documents and edits one styled text at a time; it saves RTFD "
  "and RTF, exports plain text and PDF, prints, reads text aloud and looks words up on the web.")
set(CPACK_PACKAGE_CONTACT "Velmarin developers <velmarin@localhost>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
# Qt 6 with its platform plugins, the web engine of the look-up sheet and Qt's Japanese texts;
# hunspell for spelling; espeak-ng, sox and mecab for reading aloud; the CJK fonts.
string(JOIN ", " CPACK_DEBIAN_PACKAGE_DEPENDS
  "libqt6core6 (>= 6.4)" libqt6gui6 libqt6widgets6 libqt6printsupport6 libqt6svg6 libqt6dbus6
  libqt6network6
  qt6-qpa-plugins libqt6webenginewidgets6 libqt6webenginecore6 libqt6quick6 qt6-translations-l10n
  libhunspell-1.7-0 hunspell-en-us libharfbuzz0b zlib1g libstdc++6 libc6
  espeak-ng sox mecab mecab-ipadic-utf8 fonts-noto-cjk)
# What the Format menu's utilities and the desktop's handlers open.
string(JOIN ", " CPACK_DEBIAN_PACKAGE_RECOMMENDS
  xdg-utils "gnome-calculator | kcalc" "gpick | kcolorchooser" "gnome-font-viewer | font-manager"
  "goldendict | artha" "evince | okular" orca "mozc-utils-gui | kasumi" onboard)
include(CPack)
