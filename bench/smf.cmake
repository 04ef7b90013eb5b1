# MIRUVO: reading and writing a Standard MIDI File of a million events.
vexa_bench(bench_smf SOURCES ${CMAKE_CURRENT_LIST_DIR}/SmfBench.cpp DEPENDS miruvo)
