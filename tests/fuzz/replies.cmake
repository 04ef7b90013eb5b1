# The reader of *.ups performance lists, and the evaluation of the QL arranger's replies on a model
# with its processing thread (the application is the instrument tests' fake, answering at once).
vexa_fuzz(fuzz_ups_read SOURCES ${CMAKE_CURRENT_LIST_DIR}/UpsReadFuzz.cpp DEPENDS vexa_app_arranger)
vexa_fuzz(fuzz_arranger_replies SOURCES ${CMAKE_CURRENT_LIST_DIR}/ArrangerRepliesFuzz.cpp
  DEPENDS vexa_app_arranger vexa_test_fakes)
# A performance record of any bytes applied to a QL-4m model.
vexa_fuzz(fuzz_apply_performance SOURCES ${CMAKE_CURRENT_LIST_DIR}/ApplyPerformanceFuzz.cpp
  DEPENDS vexa_app_arranger vexa_test_fakes)
