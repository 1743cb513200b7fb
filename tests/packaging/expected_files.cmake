# The files an install holds, below its prefix, and nothing else: the program and its sound
# and session bus modules, its desktop entry, the icon at five sizes, the AppStream data, and
# the README and copyright notice. Sets ZIRK_EXPECTED_FILES from APP_ID, SOUND_MODULE and
# SESSION_MODULE.
set(ZIRK_EXPECTED_FILES
  bin/zirk-dedora
  ${SOUND_MODULE}
  ${SESSION_MODULE}
  share/applications/${APP_ID}.desktop
  share/metainfo/${APP_ID}.metainfo.xml
  share/doc/zirk-dedora/README.md
  share/doc/zirk-dedora/copyright)
set(ZIRK_ICON_SIZES 48 64 128 256 512)
foreach(size ${ZIRK_ICON_SIZES})
  list(APPEND ZIRK_EXPECTED_FILES share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
endforeach()
list(SORT ZIRK_EXPECTED_FILES)

# Fails with what is missing and what is extra when `found` (a list) differs from `expected`.
function(zirk_compare_file_lists what found expected)
  set(missing ${expected})
  set(extra ${found})
  if(found)
    list(REMOVE_ITEM missing ${found})
  endif()
  if(expected)
    list(REMOVE_ITEM extra ${expected})
  endif()
  if(missing OR extra)
    list(JOIN missing "\n  " missing_text)
    list(JOIN extra "\n  " extra_text)
    message(FATAL_ERROR "${what} does not hold exactly the listed files.\nMissing:\n  ${missing_text}\nNot listed:\n  ${extra_text}")
  endif()
endfunction()
