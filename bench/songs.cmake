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
# Program changes in a played song: the note-on lateness of the dense song through the playback
# thread and the QL-4m's own input and output threads, without and with 10,000 program changes of
# the sub-parts the song's load set up (goal: within 1.3 times); the application is the songs' fake.
vexa_bench(bench_program_changes SOURCES ${CMAKE_CURRENT_LIST_DIR}/songs/ProgramChangeBench.cpp
           ${PROJECT_SOURCE_DIR}/bench/midi/ArrangerOnPorts.cpp
           DEPENDS vexa_app_songs vexa_app_arranger vexa_test_song_fakes)
