# The suite song file (*.mvs) of the song workspace.
vexa_fuzz(fuzz_mvs_read SOURCES ${PROJECT_SOURCE_DIR}/tests/fuzz/MvsReadFuzz.cpp DEPENDS vexa_app_songs)
# The processing data of a song (substitute and part-settings records) rebuilt into the workspace.
vexa_fuzz(fuzz_processing_data SOURCES ${PROJECT_SOURCE_DIR}/tests/fuzz/ProcessingDataFuzz.cpp
          DEPENDS vexa_app_songs vexa_test_song_fakes)
# A marked song imported as a style: markers, marker and element lists, proposal with any defaults,
# hand assignment, conversion.
vexa_fuzz(fuzz_style_import SOURCES ${PROJECT_SOURCE_DIR}/tests/fuzz/StyleImportFuzz.cpp
          DEPENDS vexa_app_songs vexa_test_song_fakes)
