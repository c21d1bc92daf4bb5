# Builds the package's copyright file: HEAD, then every font licence of FONTS_DIR under its font's name.
# cmake -DHEAD=... -DFONTS_DIR=... -DOUT=... -P make_copyright.cmake
file(READ "${HEAD}" text)
file(GLOB licences "${FONTS_DIR}/*.LICENSE.txt")
list(SORT licences)
if(NOT licences)
  message(FATAL_ERROR "no font licence in ${FONTS_DIR}")
endif()
foreach(licence ${licences})
  get_filename_component(name "${licence}" NAME)
  string(REPLACE ".LICENSE.txt" "" font "${name}")
  file(READ "${licence}" body)
  string(APPEND text "\n-------------------------------------------------------------------------------\n"
                     "Font ${font}\n\n${body}")
endforeach()
file(WRITE "${OUT}" "${text}")
