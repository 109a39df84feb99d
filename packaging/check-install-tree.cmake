# Installs the build into a scratch prefix and checks that everything an installation
# needs is there, then lets appstreamcli check metadata, desktop entry and icon together.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DBINDIR=bin -DLIBDIR=lib -DDATADIR=share
#         -DINCLUDEDIR=include -P check-install-tree.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${err}")
endif()

set(expected
  ${BINDIR}/orvanta
  ${LIBDIR}/libtaskwheel.so
  ${LIBDIR}/libtaskwheel.so.1
  ${LIBDIR}/pkgconfig/taskwheel.pc
  ${INCLUDEDIR}/taskwheel/Command.h
  ${INCLUDEDIR}/taskwheel/CommandCtrl.h
  ${DATADIR}/orvanta/zh_CN.qm
  ${DATADIR}/orvanta/translations/qt_zh_CN.qm
  ${DATADIR}/applications/orvanta.desktop
  ${DATADIR}/metainfo/io.orvanta.Orvanta.metainfo.xml
  ${DATADIR}/icons/hicolor/16x16/apps/orvanta.png
  ${DATADIR}/icons/hicolor/32x32/apps/orvanta.png
  ${DATADIR}/icons/hicolor/48x48/apps/orvanta.png
  ${DATADIR}/icons/hicolor/256x256/apps/orvanta.png
  lib/udev/rules.d/60-orvanta.rules)
if(WITH_VIRTUAL)
  list(APPEND expected
    ${BINDIR}/orvanta-virtual
    ${LIBDIR}/orvanta/libhidapi-virtual.so
    ${DATADIR}/orvanta/scenarios/demo.scn)
endif()
set(missing)
foreach(f ${expected})
  if(NOT EXISTS ${PREFIX}/${f})
    list(APPEND missing ${f})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "missing from the installation: ${missing}")
endif()

# The pkg-config file must lead to the installed header and library.
find_program(PKG_CONFIG pkg-config)
if(PKG_CONFIG)
  set(ENV{PKG_CONFIG_PATH} ${PREFIX}/${LIBDIR}/pkgconfig)
  execute_process(COMMAND ${PKG_CONFIG} --variable=includedir taskwheel
    OUTPUT_VARIABLE inc OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
  execute_process(COMMAND ${PKG_CONFIG} --variable=libdir taskwheel
    OUTPUT_VARIABLE lib OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0 OR NOT EXISTS ${inc}/CommandCtrl.h OR NOT EXISTS ${lib}/libtaskwheel.so)
    message(FATAL_ERROR "taskwheel.pc points elsewhere: includedir ${inc}, libdir ${lib}")
  endif()
endif()

find_program(APPSTREAMCLI appstreamcli)
if(NOT APPSTREAMCLI)
  message(FATAL_ERROR "appstreamcli missing: apt-get install appstream")
endif()
execute_process(COMMAND ${APPSTREAMCLI} validate-tree --no-net --strict ${PREFIX}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "appstreamcli rejected the installed tree")
endif()
