# Short messages from a virtual MIDI IN through a thread (MM_MIM_DATA) to a virtual MIDI OUT.
vexa_bench(bench_midi_latency SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/midi/MidiLatencyBench.cpp DEPENDS vexa_midi vexa_thread)
