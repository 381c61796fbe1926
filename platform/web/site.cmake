# Completes the site after the program is linked: the style sheet, the
# manifest, the icons (the 64 px one and two made from it), and the service
# worker, whose cache is named after the content of all the other files.
#
#   cmake -DSOURCE=platform/web -DSITE=web -DICON=icon.png -DPYTHON=python3 -P site.cmake
foreach(var SOURCE SITE ICON PYTHON)
  if(NOT ${var})
    message(FATAL_ERROR "site.cmake needs -D${var}=...")
  endif()
endforeach()
file(COPY "${SOURCE}/page.css" "${SOURCE}/manifest.webmanifest" DESTINATION "${SITE}")
execute_process(COMMAND "${PYTHON}" "${SOURCE}/scale_icon.py" "${ICON}" "${SITE}" 64 192 512
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the icons could not be made from ${ICON}")
endif()
set(files index.html index.js index.wasm page.css manifest.webmanifest
          icon-64.png icon-192.png icon-512.png)
set(content "")
set(ZAVRO_SITE_FILES "\"./\"")
foreach(f IN LISTS files)
  file(SHA256 "${SITE}/${f}" sum)
  string(APPEND content "${f} ${sum}\n")
  string(APPEND ZAVRO_SITE_FILES ", \"${f}\"")
endforeach()
string(SHA256 ZAVRO_SITE_HASH "${content}")
string(SUBSTRING "${ZAVRO_SITE_HASH}" 0 16 ZAVRO_SITE_HASH)
configure_file("${SOURCE}/sw.js.in" "${SITE}/sw.js" @ONLY)
