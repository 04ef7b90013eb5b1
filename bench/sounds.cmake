# Sound look-up by list search on the GM2 instrument (goal: at least 1,000,000 look-ups per second).
vexa_bench(bench_find_sound SOURCES ${CMAKE_CURRENT_LIST_DIR}/instruments/FindSoundBench.cpp
           DEPENDS vexa_app_instruments)
