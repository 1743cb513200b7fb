# `make install` into a temporary DESTDIR with a prefix of its own: exactly the listed files
# land there, the icons have the sizes their folders say, and the installed program runs.
# Run as: cmake -DBUILD_DIR=… -DWORK_DIR=… -DAPP_ID=… -DVERSION=… [-DEMULATOR=…] -P check_install.cmake
# (EMULATOR runs a program built for another machine.)
include(${CMAKE_CURRENT_LIST_DIR}/expected_files.cmake)
set(prefix /opt/zirk-dedora-check)
set(root ${WORK_DIR}/root)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${root} ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the install failed (${rc}):\n${out}\n${err}")
endif()

file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE ${root}${prefix} ${root}/*)
list(SORT found)
zirk_compare_file_lists("The install into ${root}${prefix}" "${found}" "${ZIRK_EXPECTED_FILES}")

# A PNG's width and height are the two big-endian words at byte 16 of the file.
foreach(size ${ZIRK_ICON_SIZES})
  set(icon ${root}${prefix}/share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
  file(READ ${icon} header LIMIT 24 HEX)
  string(SUBSTRING "${header}" 32 16 dimensions)
  string(SUBSTRING "${dimensions}" 0 8 w_hex)
  string(SUBSTRING "${dimensions}" 8 8 h_hex)
  math(EXPR w "0x${w_hex}")
  math(EXPR h "0x${h_hex}")
  if(NOT w EQUAL size OR NOT h EQUAL size)
    message(FATAL_ERROR "the ${size}x${size} icon is ${w}x${h}")
  endif()
endforeach()

execute_process(COMMAND ${EMULATOR} ${root}${prefix}/bin/zirk-dedora --version
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "zirk-dedora ${VERSION}\n")
  message(FATAL_ERROR "the installed program answers --version with status ${rc}: '${out}' '${err}'")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
