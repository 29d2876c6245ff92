# The show's pictures (data/*.jpg and the density slices data/dens/*.jpg),
# its seven embedded meshes and the title picture of the settings dialog,
# made at build time by our own generator in tools/art. The generator is
# always optimised and built without floating-point contraction, and uses
# its own elementary functions, so every machine writes the same bytes.
# Outputs are remade only when the generator changes.
find_package(Freetype REQUIRED)
find_package(ZLIB REQUIRED)

file(GLOB QIV_ART_TOOL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/art/*.cpp)
add_executable(qiv_art ${QIV_ART_TOOL_SOURCES})
target_link_libraries(qiv_art PRIVATE JPEG::JPEG Freetype::Freetype ZLIB::ZLIB Threads::Threads)
target_compile_options(qiv_art PRIVATE -O2 -ffp-contract=off -fno-fast-math)
set_target_properties(qiv_art PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

# Must match the catalogue in tools/art/art_catalogue.cpp.
set(QIV_ART_FILES
  metal.jpg flare.jpg vc1_c.jpg vc2_a.jpg
  skn_COLOR.jpg skn_DISP.jpg skn_NRM.jpg gigi_COLOR.jpg gigi_DISP.jpg gigi_NRM.jpg
  map_1_COLOR.jpg map_1_DISP.jpg map_1_NORM.jpg
  v1.jpg v1_DISP.jpg v1_NORM.jpg v2.jpg v2_DISP.jpg v2_NORM.jpg v3.jpg v3_DISP.jpg v3_NORM.jpg
  v5.jpg v5_DISP.jpg v5_NORM.jpg v4.jpg l_a.jpg
  psyke_COLOR2.jpg psyke_DISP.jpg psyke_NRM.jpg
  manda_COLOR.jpg manda_DISP.jpg manda_NRM.jpg manda_MULT.jpg
  taivas1.jpg envi.jpg ground.jpg sunset2.jpg stars4.jpg kukka1d.jpg kukka1n.jpg
  credits.jpg grad.jpg flare2.jpg)
foreach(n RANGE 66 226 8)
  list(APPEND QIV_ART_FILES dens/po${n}.jpg)
endforeach()
set(QIV_ART_PICTURES "")
foreach(f ${QIV_ART_FILES})
  list(APPEND QIV_ART_PICTURES ${QIV_DATA_DIR}/${f})
endforeach()

add_custom_command(OUTPUT ${QIV_ART_PICTURES}
  COMMAND qiv_art pictures ${QIV_DATA_DIR}
  DEPENDS qiv_art
  COMMENT "Generating the show's pictures"
  VERBATIM)
add_custom_target(qiv_art_pictures DEPENDS ${QIV_ART_PICTURES})
add_dependencies(qiv_content qiv_art_pictures)

set(QIV_MESH_SOURCE ${QIV_GENERATED_DIR}/embedded_meshes.cpp)
set(QIV_TITLE_SOURCE ${QIV_GENERATED_DIR}/title_picture.cpp)
add_custom_command(OUTPUT ${QIV_MESH_SOURCE}
  COMMAND qiv_art meshes ${QIV_MESH_SOURCE}
  DEPENDS qiv_art
  COMMENT "Generating the embedded meshes"
  VERBATIM)
add_custom_command(OUTPUT ${QIV_TITLE_SOURCE}
  COMMAND qiv_art title ${QIV_TITLE_SOURCE}
  DEPENDS qiv_art
  COMMENT "Generating the title picture"
  VERBATIM)
add_custom_target(qiv_art_sources DEPENDS ${QIV_MESH_SOURCE} ${QIV_TITLE_SOURCE})
list(APPEND QIV_GENERATED_SOURCES ${QIV_MESH_SOURCE} ${QIV_TITLE_SOURCE})
# The engine compiles the generated sources; make it wait for the rules
# that write them instead of running those rules a second time on its own.
cmake_language(DEFER CALL add_dependencies qivengine qiv_art_sources)

# A labelled sheet of every picture and a rendering of every mesh, for
# looking at the art: build/contact_sheet.png (not built by default).
add_custom_target(qiv_contact_sheet
  COMMAND qiv_art contact ${QIV_DATA_DIR} ${CMAKE_BINARY_DIR}/contact_sheet.png
  COMMENT "Writing contact_sheet.png"
  VERBATIM)
add_dependencies(qiv_contact_sheet qiv_art_pictures)
