# WebAssembly build with Debian's emscripten (packages emscripten and
# node-acorn: emcc runs its JavaScript optimizer under Node.js, which finds
# acorn in /usr/share/nodejs). Each program is a .js loader with its .wasm
# beside it; the engine's standard streams are messages, so that a page runs
# it in a Web Worker (frontends/web_worker.js). Programs built here run on
# this machine under Node.js through frontends/web_runner.js, the way the
# page runs them, which the build uses to compile the default book and ctest
# to run the tests:
#
#   cmake -S . -B build-wasm -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/wasm32-emscripten.cmake
find_program(SORRELGRANGE_EMCC emcc REQUIRED)
get_filename_component(emcc_real ${SORRELGRANGE_EMCC} REALPATH)
get_filename_component(emscripten_root ${emcc_real} DIRECTORY)
include(${emscripten_root}/cmake/Modules/Platform/Emscripten.cmake)

# emcc's JavaScript passes need acorn, which a Node.js other than Debian's
# does not look for in Debian's folder.
set(SORRELGRANGE_NODE_PATH /usr/share/nodejs)
set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${SORRELGRANGE_NODE_PATH})
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${SORRELGRANGE_NODE_PATH})

find_program(SORRELGRANGE_NODE NAMES node nodejs REQUIRED NO_CMAKE_FIND_ROOT_PATH)
get_filename_component(sorrelgrange_source_root ${CMAKE_CURRENT_LIST_DIR}/../.. ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${SORRELGRANGE_NODE} ${sorrelgrange_source_root}/frontends/web_runner.js)
