# The MIDI tools: message files read and their messages built for the sender's slots; the rows of
# the event list over the tracks of a Standard MIDI File.
vexa_fuzz(fuzz_message_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/MessageFileFuzz.cpp DEPENDS vexa_app_instruments)
vexa_fuzz(fuzz_event_rows SOURCES ${CMAKE_CURRENT_LIST_DIR}/EventRowsFuzz.cpp DEPENDS vexa_app_songs)
