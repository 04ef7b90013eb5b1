# The readers of user-defined instruments (*.ins files and UserInstruments.mvd records) and of the
# substitution table (SubTable.mvd).
vexa_fuzz(fuzz_ins_read SOURCES ${CMAKE_CURRENT_LIST_DIR}/InsReadFuzz.cpp DEPENDS vexa_app_instruments)
vexa_fuzz(fuzz_sound_box_read SOURCES ${CMAKE_CURRENT_LIST_DIR}/SoundBoxReadFuzz.cpp DEPENDS vexa_app_instruments)
vexa_fuzz(fuzz_substitution_read SOURCES ${CMAKE_CURRENT_LIST_DIR}/SubstitutionReadFuzz.cpp DEPENDS vexa_app_instruments)
