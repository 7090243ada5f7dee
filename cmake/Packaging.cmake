# The Debian package that scripts/package builds: what it holds besides the two programs, the
# desktop entry and the scalable icon (their own folders install those), and CPack's DEB
# generator. Needs help2man, gzip and rsvg-convert; dpkg-shlibdeps finds the dependencies.
if(NOT VELTO_WITH_GUI)
  message(FATAL_ERROR "VELTO_PACKAGE needs VELTO_WITH_GUI: the package holds the desktop program")
endif()
include(GNUInstallDirs)
find_program(HELP2MAN help2man REQUIRED)
find_program(GZIP gzip REQUIRED)
find_program(RSVG_CONVERT rsvg-convert REQUIRED)

set(VELTO_PACKAGE_NAME velto-image-resizer)
set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(generated ${PROJECT_BINARY_DIR}/packaging)
set(metainfo ${packaging}/org.example.velto.image_resizer.metainfo.xml)

# The newest entries of the changelog and of the AppStream releases name the version being built
# (checked again whenever either file changes).
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${packaging}/changelog ${metainfo})
file(STRINGS ${packaging}/changelog newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^${VELTO_PACKAGE_NAME} \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog: the newest entry is not version ${PROJECT_VERSION}")
endif()
file(READ ${metainfo} releases)
if(NOT releases MATCHES "<release version=\"${PROJECT_VERSION}\"")
  message(FATAL_ERROR "${metainfo}: no release ${PROJECT_VERSION}")
endif()

# Man pages from each program's --help and --version, so that they list the options the program
# has, each pointing to the other. Compressed without a time stamp, as Debian wants them.
function(velto_man_page program other summary)
  set(page ${generated}/${program}.1)
  file(WRITE ${page}.h2m "[SEE ALSO]\n.BR ${other} (1)\n")
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${HELP2MAN} --no-info --section=1 --name=${summary} --include=${page}.h2m --output=${page}
            $<TARGET_FILE:${program}>
    COMMAND ${GZIP} -9nf ${page}
    DEPENDS ${program}
    COMMENT "Man page of ${program}"
    VERBATIM)
  add_custom_target(${program}-man-page ALL DEPENDS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
velto_man_page(velto-resize velto-image-resizer "resize and turn JPEG, GIF, BMP, PNG, WebP, HEIF, AVIF, JPEG XL and TIFF files")
velto_man_page(velto-image-resizer velto-resize "batch resizer for JPEG, GIF, BMP, PNG, WebP, HEIF, AVIF, JPEG XL and TIFF files")

# The icon at the sizes of the hicolor theme beside its scalable form.
set(svg ${PROJECT_SOURCE_DIR}/app/ui/velto-image-resizer.svg)
set(icons)
foreach(size 16 22 24 32 48 64 128 256)
  set(png ${generated}/icons/${size}x${size}/velto-image-resizer.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}/icons/${size}x${size}
    COMMAND ${RSVG_CONVERT} --width=${size} --height=${size} --output=${png} ${svg}
    DEPENDS ${svg}
    VERBATIM)
  list(APPEND icons ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(velto-icon-sizes ALL DEPENDS ${icons})

add_custom_command(OUTPUT ${generated}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${packaging}/changelog ${generated}/changelog
  COMMAND ${GZIP} -9nf ${generated}/changelog
  DEPENDS ${packaging}/changelog
  VERBATIM)
add_custom_target(velto-changelog ALL DEPENDS ${generated}/changelog.gz)

set(docdir ${CMAKE_INSTALL_DATADIR}/doc/${VELTO_PACKAGE_NAME})
install(FILES ${packaging}/copyright ${generated}/changelog.gz DESTINATION ${docdir})
install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${packaging}/velto-resize.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME velto-resize)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${VELTO_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Velto Image Resizer developers")
set(CPACK_PACKAGE_CONTACT "The Velto Image Resizer developers <velto@example.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.example.org/velto/")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "batch resizer for JPEG, GIF, BMP, PNG, WebP, HEIF, AVIF, JPEG XL and TIFF files")
set(CPACK_PACKAGE_DESCRIPTION
    "A desktop program that resizes the selected pictures of a folder to a
new length of the longer side, in a fast or a quality grade, and writes
each again in its own format. It also converts between the formats,
turns pictures by quarter turns, re-encodes JPEG files and makes
grey-scale copies, with a floating preview and a full-size viewer.

The command-line tool velto-resize runs the same commands without a
window.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# What the programs link comes from dpkg-shlibdeps. Qt loads its platform plugin (xcb, wayland)
# at run time, which no link shows, and the interface's Chinese texts need a CJK font.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk | fonts-wqy-microhei")
include(CPack)
