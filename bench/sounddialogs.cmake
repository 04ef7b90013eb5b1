# The sound dialogs' lists on the sound module's full list and a table of 10,000 entries (the sound
# selection's rows, the interactive search's proposals) and the external styles' listing scan; the
# application is the songs' fake.
vexa_bench(bench_sound_dialogs SOURCES ${CMAKE_CURRENT_LIST_DIR}/songs/SoundDialogsBench.cpp
           DEPENDS vexa_app_songs vexa_test_song_fakes)
# The started program (offscreen) with the look-up-table dialog open while the simulated QL-4m
# sends 10,000 controllers a second: how long the user interface takes to answer.
vexa_bench(bench_lut_flood SOURCES ${CMAKE_CURRENT_LIST_DIR}/main/LookUpTableFloodBench.cpp
           ${VEXA_BENCH_QL_PEER_SOURCES}
           DEPENDS vexa_app_main)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set_source_files_properties(${PROJECT_SOURCE_DIR}/tests/peers/MakerSysEx.cpp PROPERTIES COMPILE_OPTIONS
    "-Wno-array-bounds;-Wno-stringop-overread")
endif()
