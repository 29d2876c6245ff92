# The soundtrack "data/soundtrack.mp3" and its envelope tables, rendered at
# build time by our own synthesizer in tools/audio. The generator is always
# optimised (rendering four minutes of audio unoptimised would take minutes)
# and built without floating-point contraction so every machine produces the
# same bytes. Its outputs are remade only when the generator changes.
find_library(QIV_MP3LAME_LIBRARY mp3lame REQUIRED)
find_path(QIV_MP3LAME_INCLUDE_DIR lame/lame.h REQUIRED)

set(QIV_AUDIO_TOOL_SOURCES
  ${CMAKE_SOURCE_DIR}/tools/audio/arrangement.cpp
  ${CMAKE_SOURCE_DIR}/tools/audio/drum_voices.cpp
  ${CMAKE_SOURCE_DIR}/tools/audio/envelope_writer.cpp
  ${CMAKE_SOURCE_DIR}/tools/audio/generate_main.cpp
  ${CMAKE_SOURCE_DIR}/tools/audio/instruments.cpp
  ${CMAKE_SOURCE_DIR}/tools/audio/mixer.cpp
  ${CMAKE_SOURCE_DIR}/tools/audio/mono_synth.cpp
  ${CMAKE_SOURCE_DIR}/tools/audio/mp3_encoder.cpp
  ${CMAKE_SOURCE_DIR}/tools/audio/score_writer.cpp
  ${CMAKE_SOURCE_DIR}/tools/audio/synth_dsp.cpp
  ${CMAKE_SOURCE_DIR}/tools/audio/synth_voices.cpp)
add_executable(qiv_audio_generate ${QIV_AUDIO_TOOL_SOURCES})
target_include_directories(qiv_audio_generate PRIVATE ${QIV_MP3LAME_INCLUDE_DIR})
target_link_libraries(qiv_audio_generate PRIVATE ${QIV_MP3LAME_LIBRARY})
target_compile_options(qiv_audio_generate PRIVATE -O2 -ffp-contract=off -fno-fast-math)
set_target_properties(qiv_audio_generate PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

# Listening aid: decodes the mp3 and prints loudness and onsets per section.
add_executable(qiv_audio_summary ${CMAKE_SOURCE_DIR}/tools/audio/summary_main.cpp)
target_link_libraries(qiv_audio_summary PRIVATE PkgConfig::MPG123)
target_compile_options(qiv_audio_summary PRIVATE -O2)
set_target_properties(qiv_audio_summary PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

set(QIV_SOUNDTRACK ${QIV_DATA_DIR}/soundtrack.mp3)
set(QIV_ENVELOPE_SOURCE ${QIV_GENERATED_DIR}/envelope_tables.cpp)
add_custom_command(OUTPUT ${QIV_SOUNDTRACK} ${QIV_ENVELOPE_SOURCE}
  COMMAND qiv_audio_generate ${QIV_SOUNDTRACK} ${QIV_ENVELOPE_SOURCE}
  DEPENDS qiv_audio_generate
  COMMENT "Rendering the soundtrack and its envelope tables"
  VERBATIM)
add_custom_target(qiv_audio DEPENDS ${QIV_SOUNDTRACK} ${QIV_ENVELOPE_SOURCE})
add_dependencies(qiv_content qiv_audio)
list(APPEND QIV_GENERATED_SOURCES ${QIV_ENVELOPE_SOURCE})
# The engine compiles the generated tables; make it wait for the one rule
# that writes them instead of running that rule a second time on its own.
cmake_language(DEFER CALL add_dependencies qivengine qiv_audio)
