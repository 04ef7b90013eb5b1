# The SysEx classifier and describer on any bytes, and the reader of key-assignment records.
vexa_fuzz(fuzz_sysex_classify SOURCES ${CMAKE_CURRENT_LIST_DIR}/SysExClassifyFuzz.cpp DEPENDS vexa_app_instruments)
vexa_fuzz(fuzz_key_assignment SOURCES ${CMAKE_CURRENT_LIST_DIR}/KeyAssignmentFuzz.cpp DEPENDS vexa_app_instruments)
