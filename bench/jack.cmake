# VEXA's JACK back-end on a dummy-driver server beside bare libjack clients: a song's timing, routing
# through the MIDI threads, idle CPU with four devices, 6,000 messages a second idle and busy.
vexa_bench(bench_jack_midi SOURCES ${CMAKE_CURRENT_LIST_DIR}/jack/JackMidiBench.cpp
           DEPENDS vexa_app_arranger vexa_test_fakes vexa_midi)
