# Installation and the Debian package: the programs into bin/, their manual
# pages into share/man/man1/, the example answer files and their README into
# share/doc/phasediagram/, and the Python module, where it is built, into
# Debian's Python 3 (python/CMakeLists.txt).
include(GNUInstallDirs)

foreach(program phasediagram phasediagram-map phasediagram-plot)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

file(GLOB manual_pages CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/man/*.1)
install(FILES ${manual_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

file(GLOB example_answers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/examples/*.txt)
install(FILES ${example_answers} ${CMAKE_CURRENT_SOURCE_DIR}/examples/README.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME phasediagram)
set(CPACK_PACKAGE_VENDOR "phasediagram developers")
set(CPACK_PACKAGE_CONTACT "phasediagram developers <phasediagram@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "phase boundaries of binary systems, their stable diagram and its picture")
set(CPACK_PACKAGE_DESCRIPTION
    "phasediagram computes the phase boundaries of a binary system over a range of\n"
    " whole temperatures; phasediagram-map computes the stable diagram with its\n"
    " invariant reactions; phasediagram-plot draws it.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# The library dependencies are read off the programs by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The programs need no Python; the module needs Python 3 and NumPy to load.
if(TARGET _phasediagram)
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "python3, python3-numpy")
endif()
include(CPack)
