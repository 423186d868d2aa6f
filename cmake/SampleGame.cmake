# The sample game: game/ holds its sources (Shift-JIS texts with CR LF line ends, layer
# definitions, the splash picture) by archive folder; its other pictures are drawn by
# tools/sample_art and its sounds made by tools/sample_sound at build time. The build
# gathers all of it in sample_game/ and packs that into data/system.dat beside the velmira
# executable, so that running it without a game folder plays the sample. sample_game/ has
# the layout of a game folder (data/ inside), so velmira-tool lint checks it as it stands.
# The drawing is a library: make_sample_art writes every picture for the build, and
# velmira-tool new draws a new game's share of them.
add_library(velmira_sample_art STATIC ${CMAKE_SOURCE_DIR}/tools/sample_art/sample_pictures.cpp
            ${CMAKE_SOURCE_DIR}/tools/sample_art/history_art.cpp
            ${CMAKE_SOURCE_DIR}/tools/sample_art/save_art.cpp
            ${CMAKE_SOURCE_DIR}/tools/sample_art/challenge_art.cpp)
# The captions of the map choice are written with the engine's own text writer.
target_link_libraries(velmira_sample_art PUBLIC velmira_core velmira_fonts PkgConfig::LIBPNG)
add_executable(make_sample_art ${CMAKE_SOURCE_DIR}/tools/sample_art/make_sample_art.cpp)
target_link_libraries(make_sample_art PRIVATE velmira_sample_art)
target_link_libraries(velmira-tool PRIVATE velmira_sample_art)

# The sounds are made once per build folder and kept in sample_sound/, so that editing a
# script does not synthesise them again. The generator is a build tool: it is optimised
# and left out of the sanitizers in every preset, which would only slow the build down.
find_package(Threads REQUIRED)
pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET vorbisenc vorbis ogg)
add_executable(make_sample_sound ${CMAKE_SOURCE_DIR}/tools/sample_sound/make_sample_sound.cpp)
target_link_libraries(make_sample_sound PRIVATE PkgConfig::VORBISENC Threads::Threads)
target_compile_options(make_sample_sound PRIVATE -O2 -fno-sanitize=all)
target_link_options(make_sample_sound PRIVATE -fno-sanitize=all)

set(sample_sound_dir ${CMAKE_BINARY_DIR}/sample_sound)
set(sample_sound_stamp ${sample_sound_dir}/sounds.stamp)
add_custom_command(
  OUTPUT ${sample_sound_stamp}
  COMMAND make_sample_sound ${sample_sound_dir}
  COMMAND ${CMAKE_COMMAND} -E touch ${sample_sound_stamp}
  DEPENDS make_sample_sound
  COMMENT "Synthesising the sample game's music, ambience and effects"
  VERBATIM)

# The keeper's voice: espeak-ng's Japanese voice reads each line of voices.txt (name, tab,
# reading) and the generator shapes and encodes it as voice/keeper/<name>.ogg (the scripts
# set the voice folder "keeper").
find_program(ESPEAK_NG espeak-ng REQUIRED)
set(voice_lines ${CMAKE_SOURCE_DIR}/tools/sample_sound/voices.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${voice_lines})
file(STRINGS ${voice_lines} voice_entries ENCODING UTF-8 REGEX "^[a-z][a-z]_[0-9]+\t")
set(voice_files)
foreach(entry ${voice_entries})
  string(REGEX MATCH "^([a-z][a-z]_[0-9]+)\t([^\t]+)" _ "${entry}")
  set(name ${CMAKE_MATCH_1})
  set(reading ${CMAKE_MATCH_2})
  set(voice_ogg ${sample_sound_dir}/voice/keeper/${name}.ogg)
  set(voice_wav ${sample_sound_dir}/spoken/${name}.wav)
  add_custom_command(
    OUTPUT ${voice_ogg}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${sample_sound_dir}/spoken
            ${sample_sound_dir}/voice/keeper
    COMMAND ${ESPEAK_NG} -v ja+grandpa -s 135 -p 30 -w ${voice_wav} ${reading}
    COMMAND make_sample_sound --voice ${voice_wav} ${voice_ogg}
    DEPENDS make_sample_sound ${voice_lines}
    COMMENT "Speaking voice/keeper/${name}.ogg"
    VERBATIM)
  list(APPEND voice_files ${voice_ogg})
endforeach()

# The sample's movie, the dawn after the ending: GStreamer's test sources (the colour bars
# scrolling left, a quiet 440 Hz tone), four seconds at the screen size, encoded to Ogg
# Theora with Vorbis sound. Movies are plain files, not archive members: it lies in
# movie/ of the game folder (beside data/), where the engine finds a relative movie path
# that the working directory does not hold.
find_program(GST_LAUNCH gst-launch-1.0 REQUIRED)
set(sample_movie_dir ${CMAKE_BINARY_DIR}/sample_movie)
set(sample_movie ${sample_movie_dir}/dawn.ogv)
add_custom_command(
  OUTPUT ${sample_movie}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${sample_movie_dir}
  COMMAND ${GST_LAUNCH} -q videotestsrc num-buffers=100 pattern=smpte horizontal-speed=8
          ! video/x-raw,width=800,height=600,framerate=25/1 ! theoraenc quality=16 ! queue
          ! oggmux name=mux ! filesink location=${sample_movie}.part
          audiotestsrc num-buffers=172 samplesperbuffer=1024 freq=440 volume=0.2
          ! audio/x-raw,rate=44100,channels=2 ! audioconvert ! vorbisenc quality=0.1 ! queue
          ! mux.
  COMMAND ${CMAKE_COMMAND} -E rename ${sample_movie}.part ${sample_movie}
  COMMENT "Making the sample game's movie"
  VERBATIM)

# The sounds velmira-tool new puts into a game are the generator's own files, made above,
# carried inside the tool: an object assembled from them here (outside the compiler
# cache, which would not see a changed sound) and linked into velmira-tool
# (tools/sample_sound/new_game_sounds.h).
set(new_game_sounds_source ${CMAKE_BINARY_DIR}/new_game_sounds.s)
set(new_game_sounds_object ${CMAKE_BINARY_DIR}/new_game_sounds.o)
set(new_game_sound_music ${sample_sound_dir}/bgm/dusk.ogg)
set(new_game_sound_effect ${sample_sound_dir}/se/bell.ogg)
set(new_game_sound_voice ${sample_sound_dir}/voice/keeper/ro_001.ogg)
set(new_game_sound_test ${sample_sound_dir}/bgm/sample.ogg)
configure_file(${CMAKE_SOURCE_DIR}/tools/sample_sound/new_game_sounds.s.in ${new_game_sounds_source}
               @ONLY)
add_custom_command(
  OUTPUT ${new_game_sounds_object}
  COMMAND ${CMAKE_CXX_COMPILER} -c ${new_game_sounds_source} -o ${new_game_sounds_object}
  DEPENDS ${new_game_sounds_source} ${sample_sound_stamp} ${new_game_sound_voice}
  COMMENT "Putting the sample's sounds into velmira-tool new"
  VERBATIM)
set_source_files_properties(${new_game_sounds_object} PROPERTIES EXTERNAL_OBJECT TRUE
                            GENERATED TRUE)
target_sources(velmira-tool PRIVATE ${new_game_sounds_object})

file(GLOB_RECURSE sample_game_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/game/*)
set(sample_game_dir ${CMAKE_BINARY_DIR}/sample_game/data)
set(sample_game_stamp ${CMAKE_BINARY_DIR}/sample_game.stamp)
set(sample_game_archive ${CMAKE_BINARY_DIR}/data/system.dat)
add_custom_command(
  OUTPUT ${sample_game_stamp}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/sample_game
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/game ${sample_game_dir}
  COMMAND make_sample_art ${sample_game_dir}/img
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${sample_sound_dir}/bgm ${sample_game_dir}/bgm
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${sample_sound_dir}/env ${sample_game_dir}/env
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${sample_sound_dir}/se ${sample_game_dir}/se
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${sample_sound_dir}/voice ${sample_game_dir}/voice
  COMMAND ${CMAKE_COMMAND} -E copy ${sample_movie} ${CMAKE_BINARY_DIR}/sample_game/movie/dawn.ogv
  COMMAND ${CMAKE_COMMAND} -E copy ${sample_movie} ${CMAKE_BINARY_DIR}/movie/dawn.ogv
  COMMAND ${CMAKE_COMMAND} -E touch ${sample_game_stamp}
  DEPENDS make_sample_art ${sample_game_files} ${sample_sound_stamp} ${voice_files} ${sample_movie}
  COMMENT "Gathering the sample game, drawing its pictures and adding its sounds"
  VERBATIM)
add_custom_command(
  OUTPUT ${sample_game_archive}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/data
  COMMAND velmira-tool pack ${sample_game_archive} --revision 1 ${sample_game_dir}
  DEPENDS velmira-tool ${sample_game_stamp}
  COMMENT "Packing the sample game"
  VERBATIM)
add_custom_target(sample_game ALL DEPENDS ${sample_game_archive})
