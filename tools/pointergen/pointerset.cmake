# The KIRVA pointer set, for the Windows cross build.
#
#   kirva_pointer_data  renders the drawings of assets/pointers into pointer
#                       files in out/data beside the exe, with
#                       KIRVA_pointer.ini mapping each role to its file
#
# The generator runs on the build machine, so it is built as a project of its
# own with the native compiler: the cross toolchain is not passed on.

include(ExternalProject)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(KIRVA_RSVG_CONVERT rsvg-convert REQUIRED DOC "librsvg's SVG renderer (package librsvg2-bin)")

cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH kirva_tools_dir)
cmake_path(GET kirva_tools_dir PARENT_PATH KIRVA_REPO_DIR)
set(KIRVA_POINTER_SOURCES ${KIRVA_REPO_DIR}/assets/pointers)
# A drawing that is added or removed is seen at the next build, too.
file(GLOB kirva_pointer_drawings CONFIGURE_DEPENDS ${KIRVA_POINTER_SOURCES}/*.svg ${KIRVA_POINTER_SOURCES}/*.css)

set(KIRVA_POINTERGEN_DIR ${CMAKE_BINARY_DIR}/pointergen-host)
set(KIRVA_POINTERGEN ${KIRVA_POINTERGEN_DIR}/pointergen)
set(KIRVA_OUT_DIR ${CMAKE_BINARY_DIR}/out)
set(KIRVA_DATA_DIR ${KIRVA_OUT_DIR}/data)
set(KIRVA_POINTERSET_DIR ${CMAKE_BINARY_DIR}/pointerset)
set(KIRVA_POINTER_HOTSPOTS ${KIRVA_POINTERSET_DIR}/hotspots.txt)
# The renderer's pictures of every pointer at every size, which the Wine
# tests compare with what user32 loads from the files.
set(KIRVA_POINTER_REFERENCE ${KIRVA_POINTERSET_DIR}/reference)
# The end-to-end case of the release package finds them through this variable.
list(APPEND KIRVA_WINE_ENVIRONMENT KIRVA_POINTER_REFERENCE=${KIRVA_POINTER_REFERENCE})

ExternalProject_Add(kirva_pointergen_host
  SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}
  BINARY_DIR ${KIRVA_POINTERGEN_DIR}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${KIRVA_POINTERGEN}
  # Let the generator's own build decide whether an edited source needs a
  # rebuild, instead of building it once and never again.
  BUILD_ALWAYS ON
)

add_custom_command(
  OUTPUT ${KIRVA_DATA_DIR}/KIRVA_pointer.ini ${KIRVA_POINTER_HOTSPOTS} ${KIRVA_POINTERSET_DIR}/pointers.png
         ${KIRVA_POINTER_REFERENCE}/Arrow.32.bgra
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KIRVA_DATA_DIR} ${KIRVA_POINTER_REFERENCE}
  COMMAND ${KIRVA_POINTERGEN} --sources ${KIRVA_POINTER_SOURCES} --renderer ${KIRVA_RSVG_CONVERT}
          --data ${KIRVA_DATA_DIR} --hotspots ${KIRVA_POINTER_HOTSPOTS}
          --sheet ${KIRVA_POINTERSET_DIR}/pointers.png --reference ${KIRVA_POINTER_REFERENCE}
  DEPENDS kirva_pointergen_host ${KIRVA_POINTERGEN} ${kirva_pointer_drawings}
  COMMENT "Rendering the KIRVA pointer set into ${KIRVA_DATA_DIR}"
  VERBATIM
)
add_custom_target(kirva_pointer_data ALL
  DEPENDS ${KIRVA_DATA_DIR}/KIRVA_pointer.ini ${KIRVA_POINTER_HOTSPOTS} ${KIRVA_POINTER_REFERENCE}/Arrow.32.bgra
)
