# Checks the desktop entry and the AppStream metadata with Debian's validators
# (packages desktop-file-utils and appstream).
#   cmake -DDESKTOP_FILE=... -DMETAINFO_FILE=... -P validate-metadata.cmake
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
find_program(APPSTREAMCLI appstreamcli)
if(NOT DESKTOP_FILE_VALIDATE OR NOT APPSTREAMCLI)
  message(FATAL_ERROR "desktop-file-validate or appstreamcli missing: "
                      "apt-get install desktop-file-utils appstream")
endif()

# desktop-file-validate prints hints too; any output line that is not a hint fails.
execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${DESKTOP_FILE}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${DESKTOP_FILE}: ${out}")
string(REGEX REPLACE "[^\n]*: hint: [^\n]*\n?" "" problems "${out}")
string(STRIP "${problems}" problems)
if(NOT rc EQUAL 0 OR NOT problems STREQUAL "")
  message(FATAL_ERROR "desktop entry rejected")
endif()

# --strict fails on warnings and info as well as errors; pedantic hints stay hints.
execute_process(COMMAND ${APPSTREAMCLI} validate --no-net --strict ${METAINFO_FILE}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${METAINFO_FILE}: ${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "AppStream metadata rejected")
endif()
