# The MIDI tools: a message file of 100,000 lines read, large message files read beside a plain
# line reader, the sender's call over every message of one, a track of 100,000 events listed, one
# captured event appended to the list of such a track.
vexa_bench(bench_midi_tools SOURCES ${CMAKE_CURRENT_LIST_DIR}/miditools/MidiToolsBench.cpp DEPENDS vexa_app_songs vexa_app_instruments)
