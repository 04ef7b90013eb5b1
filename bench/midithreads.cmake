# The MIDI threads' road (input thread, internal THRU, output thread) beside the bare MIDI API road
# of the same run; the application is the instrument tests' fake.
vexa_bench(bench_midi_threads SOURCES ${CMAKE_CURRENT_LIST_DIR}/midi/MidiThreadsBench.cpp
           ${CMAKE_CURRENT_LIST_DIR}/midi/ArrangerOnPorts.cpp
           DEPENDS vexa_app_arranger vexa_test_fakes)
