# The song workspace: playback timing (lateness of each event at a timestamping virtual output,
# beside the bare sleep_until of the same run), the load of a 1,000,000-event file with its first
# processing, and a 60-pattern style loaded, adapted and frozen.
vexa_bench(bench_songs SOURCES ${CMAKE_CURRENT_LIST_DIR}/songs/SongsBench.cpp
           ${CMAKE_CURRENT_LIST_DIR}/songs/StyleWorkspaceBench.cpp ${CMAKE_CURRENT_LIST_DIR}/songs/BenchArranger.cpp
           DEPENDS vexa_app_songs vexa_test_song_fakes)
# The style export into a song and the import of the marked song back into a style: a grid of 60
# elements with 240,000 events.
vexa_bench(bench_style_export_import SOURCES ${CMAKE_CURRENT_LIST_DIR}/songs/StyleExportImportBench.cpp
           DEPENDS vexa_app_songs vexa_test_song_fakes)
