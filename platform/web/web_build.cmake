# The web version, built from the native build: the same sources compiled
# with em++ in a build folder of their own (web-build/), with the font and
# the icon that tools/ make, into the static site web/
# (index.html, its .js and .wasm, style sheet, manifest, icons and service
# worker) and the one-file build zavro-othello.html beside it, to open from
# disk.
find_program(ZAVRO_EMXX em++)
find_file(ZAVRO_EMSCRIPTEN_TOOLCHAIN Emscripten.cmake
          PATHS /usr/share/emscripten/cmake/Modules/Platform
                /usr/lib/emscripten/cmake/Modules/Platform
          NO_DEFAULT_PATH)
if(NOT ZAVRO_EMXX OR NOT ZAVRO_EMSCRIPTEN_TOOLCHAIN)
  message(FATAL_ERROR "ZAVRO_WEB: em++ and its CMake toolchain were not found. "
          "Install Debian's emscripten package, or configure with ZAVRO_WEB=OFF.")
endif()
# em++'s JavaScript optimizer needs Debian's acorn, which a node from
# elsewhere does not look for on its own.
set(ZAVRO_WEB_NODE_PATH "/usr/share/nodejs" CACHE PATH "Where em++'s node finds acorn")

set(ZAVRO_WEB_DIR "${CMAKE_BINARY_DIR}/web")
set(ZAVRO_WEB_FILE "${CMAKE_BINARY_DIR}/zavro-othello.html")
# The inner build takes its jobs from the outer one: under make it is a
# make of the outer one's, sharing its job server (so -jN, and the
# parallel=N of DEB_BUILD_OPTIONS that debhelper turns into -jN, bound both
# together); under another generator, cmake --build follows
# CMAKE_BUILD_PARALLEL_LEVEL.
if(CMAKE_GENERATOR MATCHES "Make")
  set(ZAVRO_WEB_BUILD "$(MAKE)")
else()
  set(ZAVRO_WEB_BUILD "${CMAKE_COMMAND}" --build <BINARY_DIR>)
endif()
# The host's compiler and linker flags (a package build's CFLAGS, CXXFLAGS,
# CPPFLAGS and LDFLAGS, with their stack protector and fortify) are for the
# native code: em++ gets none of them.
set(ZAVRO_WEB_ENV "${CMAKE_COMMAND}" -E env --unset=CFLAGS --unset=CXXFLAGS --unset=CPPFLAGS
    --unset=LDFLAGS "NODE_PATH=${ZAVRO_WEB_NODE_PATH}")
include(ExternalProject)
ExternalProject_Add(zavro-web
  SOURCE_DIR "${CMAKE_SOURCE_DIR}"
  BINARY_DIR "${CMAKE_BINARY_DIR}/web-build"
  CONFIGURE_COMMAND ${ZAVRO_WEB_ENV} "${CMAKE_COMMAND}" -G "${CMAKE_GENERATOR}"
    "-DCMAKE_TOOLCHAIN_FILE=${ZAVRO_EMSCRIPTEN_TOOLCHAIN}"
    -DCMAKE_BUILD_TYPE=MinSizeRel
    "-DZAVRO_WERROR=${ZAVRO_WERROR}"
    "-DZAVRO_FONT_SOURCE=${ZAVRO_FONT_SOURCE}"
    "-DZAVRO_WEB_DIR=${ZAVRO_WEB_DIR}"
    "-DZAVRO_WEB_FILE=${ZAVRO_WEB_FILE}"
    "-DZAVRO_ICON=${CMAKE_BINARY_DIR}/zavro-othello.png"
    <SOURCE_DIR>
  BUILD_COMMAND ${ZAVRO_WEB_ENV} ${ZAVRO_WEB_BUILD}
  INSTALL_COMMAND ""
  BUILD_ALWAYS TRUE
  USES_TERMINAL_BUILD FALSE
  DEPENDS zavro-font-source)
add_dependencies(zavro-web zavro-icon)
