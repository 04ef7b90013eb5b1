# The song workspace: playback timing (lateness of each event at a timestamping virtual output,
# beside the bare sleep_until of the same run) and the load of a 1,000,000-event file.
vexa_bench(bench_songs SOURCES ${CMAKE_CURRENT_LIST_DIR}/songs/SongsBench.cpp
           ${PROJECT_SOURCE_DIR}/tests/app/songs/FakeSongApplication.cpp
           ${PROJECT_SOURCE_DIR}/tests/app/instruments/FakeInstrumentApplication.cpp
           ${PROJECT_SOURCE_DIR}/tests/app/instruments/StandInThreads.cpp
           DEPENDS vexa_app_model)
