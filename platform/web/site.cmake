# Completes the site after the program is linked: the style sheet, the
# manifest, the icons (the 64 px one, two made from it and a maskable one),
# the screenshots of the documentation, and the service worker, which holds
# the SHA-256 of every file it caches and is named after all of them.
#
#   cmake -DSOURCE=platform/web -DSITE=web -DICON=icon.png -DDOCS=docs -DPYTHON=python3 -P site.cmake
#
# With -DWORKER_ONLY=ON (and SOURCE and SITE) it only writes the service
# worker again, for the files that SITE has now.
foreach(var SOURCE SITE)
  if(NOT ${var})
    message(FATAL_ERROR "site.cmake needs -D${var}=...")
  endif()
endforeach()
if(NOT WORKER_ONLY)
  foreach(var ICON DOCS PYTHON)
    if(NOT ${var})
      message(FATAL_ERROR "site.cmake needs -D${var}=...")
    endif()
  endforeach()
  file(COPY "${SOURCE}/page.css" DESTINATION "${SITE}")
  execute_process(COMMAND "${PYTHON}" "${SOURCE}/scale_icon.py" "${ICON}" "${SITE}" 64 192 512 512m
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "the icons could not be made from ${ICON}")
  endif()
  # The manifest names each screenshot's size, as its PNG header has it.
  foreach(shot wide:web narrow:phone)
    string(REPLACE ":" ";" shot "${shot}")
    list(GET shot 0 form)
    list(GET shot 1 picture)
    configure_file("${DOCS}/${picture}.png" "${SITE}/screenshot-${form}.png" COPYONLY)
    file(READ "${DOCS}/${picture}.png" header OFFSET 16 LIMIT 8 HEX)
    string(SUBSTRING "${header}" 0 8 w)
    string(SUBSTRING "${header}" 8 8 h)
    math(EXPR w "0x${w}")
    math(EXPR h "0x${h}")
    string(TOUPPER "${form}" FORM)
    set(ZAVRO_${FORM}_SIZE "${w}x${h}")
  endforeach()
  configure_file("${SOURCE}/manifest.webmanifest.in" "${SITE}/manifest.webmanifest" @ONLY)
endif()
set(files index.html index.js index.wasm page.css manifest.webmanifest
          icon-64.png icon-192.png icon-512.png icon-maskable-512.png)
set(content "")
set(ZAVRO_SITE_FILES "")
foreach(f IN LISTS files)
  file(SHA256 "${SITE}/${f}" sum)
  string(APPEND content "${f} ${sum}\n")
  # The page itself is asked for as the folder.
  if(f STREQUAL "index.html")
    set(f "./")
  endif()
  string(APPEND ZAVRO_SITE_FILES "\n  [\"${f}\", \"${sum}\"],")
endforeach()
string(SHA256 ZAVRO_SITE_HASH "${content}")
string(SUBSTRING "${ZAVRO_SITE_HASH}" 0 16 ZAVRO_SITE_HASH)
configure_file("${SOURCE}/sw.js.in" "${SITE}/sw.js" @ONLY)
