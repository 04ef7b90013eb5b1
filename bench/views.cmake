# The Part, Track and Table View panes: a whole rebuild of each tree, offscreen, against the views'
# fake application with four instruments on their MIDI threads.
vexa_bench(bench_views SOURCES ${CMAKE_CURRENT_LIST_DIR}/views/ViewsBench.cpp
           ${PROJECT_SOURCE_DIR}/tests/app/ui/views/FakeViewApplication.cpp
           DEPENDS vexa_app_views vexa_test_song_fakes)
