# The Standard MIDI File reader, with a write and read-back of what it read.
vexa_fuzz(fuzz_smf_read SOURCES ${CMAKE_CURRENT_LIST_DIR}/SmfReadFuzz.cpp DEPENDS miruvo)
