# Any byte stream into the MIDI IN of an arranger: its input thread maps and passes it on, its
# output thread sends it.
vexa_fuzz(fuzz_input_thread SOURCES ${CMAKE_CURRENT_LIST_DIR}/InputThreadFuzz.cpp
  DEPENDS vexa_app_arranger vexa_test_fakes)
# Any pieces of long messages put together again into SysEx, as the processing threads do.
vexa_fuzz(fuzz_sysex_joiner SOURCES ${CMAKE_CURRENT_LIST_DIR}/SysExJoinerFuzz.cpp DEPENDS vexa_app_midi)
