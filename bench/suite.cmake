# MIRUVO: building and copying a large song.
vexa_bench(bench_song_model SOURCES ${CMAKE_CURRENT_LIST_DIR}/SongModelBench.cpp DEPENDS miruvo)
