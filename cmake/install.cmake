# Installing qiv (GNU directories): the program in bin/, its data in
# share/qiv/data, the desktop entry and its icons, the AppStream metadata,
# the manual page, the bash completion and the copyright; and the Debian
# package made from that tree with CPack (scripts/package).
include(GNUInstallDirs)

set(QIV_INSTALL_DATA ${CMAKE_INSTALL_DATADIR}/qiv/data)
# The program looks for its installed data relative to its own folder
# first, so an installed tree still runs when moved, then at the prefix it
# was built for.
file(RELATIVE_PATH QIV_RELATIVE_DATA ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/qiv/data)
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/core/file.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  QIV_RELATIVE_DATA_DIR="${QIV_RELATIVE_DATA}" QIV_INSTALLED_DATA_DIR="${CMAKE_INSTALL_FULL_DATADIR}/qiv/data")

# ---- made at build time into build/dist ----------------------------------------
# The manual page and the bash completion, from the program's own list of
# options (tools/docs); the icons, from the title picture (tools/art).
set(QIV_DIST_DIR ${CMAKE_BINARY_DIR}/dist)
file(MAKE_DIRECTORY ${QIV_DIST_DIR})
add_executable(qiv_docs ${CMAKE_SOURCE_DIR}/tools/docs/docs_main.cpp)
target_link_libraries(qiv_docs PRIVATE qivengine)
set_target_properties(qiv_docs PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

set(QIV_MANUAL ${QIV_DIST_DIR}/qiv.6)
add_custom_command(OUTPUT ${QIV_MANUAL} ${QIV_MANUAL}.gz
  COMMAND qiv_docs man ${CMAKE_SOURCE_DIR}/dist/qiv.6.in ${QIV_MANUAL} ${CMAKE_INSTALL_FULL_DATADIR}/qiv/data
  COMMAND gzip -9nkf ${QIV_MANUAL}
  DEPENDS qiv_docs ${CMAKE_SOURCE_DIR}/dist/qiv.6.in
  COMMENT "Writing the manual page"
  VERBATIM)
set(QIV_COMPLETION ${QIV_DIST_DIR}/qiv.bash)
add_custom_command(OUTPUT ${QIV_COMPLETION}
  COMMAND qiv_docs completion ${QIV_COMPLETION}
  DEPENDS qiv_docs
  COMMENT "Writing the bash completion"
  VERBATIM)
set(QIV_CHANGELOG ${QIV_DIST_DIR}/changelog)
add_custom_command(OUTPUT ${QIV_CHANGELOG}.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/dist/changelog ${QIV_CHANGELOG}
  COMMAND gzip -9nf ${QIV_CHANGELOG}
  DEPENDS ${CMAKE_SOURCE_DIR}/dist/changelog
  VERBATIM)
set(QIV_ICON_SIZES 48 128 256)
set(QIV_ICONS "")
foreach(size ${QIV_ICON_SIZES})
  set(icon ${QIV_DIST_DIR}/icons/${size}/qiv.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QIV_DIST_DIR}/icons/${size}
    COMMAND qiv_art icon ${size} ${icon}
    DEPENDS qiv_art
    COMMENT "Drawing the ${size}x${size} icon"
    VERBATIM)
  list(APPEND QIV_ICONS ${icon})
endforeach()
add_custom_target(qiv_dist ALL DEPENDS ${QIV_MANUAL}.gz ${QIV_COMPLETION} ${QIV_CHANGELOG}.gz ${QIV_ICONS})

# ---- the installed tree ----------------------------------------------------------
install(TARGETS qiv RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (the package) also drops the compilers' .comment notes,
# as Debian's own stripping does.
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/qiv\" COMMAND_ERROR_IS_FATAL ANY)
endif()")
foreach(f ${QIV_ART_FILES})
  get_filename_component(folder ${f} DIRECTORY)
  install(FILES ${QIV_DATA_DIR}/${f} DESTINATION ${QIV_INSTALL_DATA}/${folder})
endforeach()
# The shaders from the source tree (what build/data/glsl holds).
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/glsl/ DESTINATION ${QIV_INSTALL_DATA}/glsl)
install(FILES ${QIV_SOUNDTRACK} DESTINATION ${QIV_INSTALL_DATA})
install(FILES ${CMAKE_SOURCE_DIR}/dist/qiv.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/dist/qiv.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size ${QIV_ICON_SIZES})
  install(FILES ${QIV_DIST_DIR}/icons/${size}/qiv.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${QIV_MANUAL}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${QIV_COMPLETION} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME qiv)
install(FILES ${CMAKE_SOURCE_DIR}/dist/copyright ${QIV_CHANGELOG}.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# ---- the Debian package ------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qiv)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The qiv authors <qiv@users.noreply.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time audiovisual show")
# The summary is the Description's first line; this is the text under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "qiv plays a choreographed sequence of 3-D scenes in step with its own
soundtrack, through a chain of post-processing passes, drawn in real time
with OpenGL, after a small dialog for the display mode and aspect.
It can also render the show frame by frame to picture files or a video at
exactly 25 frames per second of music time, and draw a contact sheet of
every scene.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS ffmpeg)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
include(CPack)
