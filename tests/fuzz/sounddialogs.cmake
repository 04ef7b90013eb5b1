# The sound dialogs' readers: SubTable.mvd bytes searched into the substitution dialog's lists, and
# a part's look-up table of any bytes made into the look-up-table dialog's rows and CSV.
vexa_fuzz(fuzz_substitution_candidates SOURCES ${CMAKE_CURRENT_LIST_DIR}/SubstitutionCandidatesFuzz.cpp
          DEPENDS vexa_app_songs vexa_test_song_fakes)
vexa_fuzz(fuzz_look_up_table_rows SOURCES ${CMAKE_CURRENT_LIST_DIR}/LookUpTableRowsFuzz.cpp
          DEPENDS vexa_app_instruments vexa_test_fakes)
