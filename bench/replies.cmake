# The arranger's performances: a read of 999 names from the simulated QL arranger sending without
# gaps, through the MIDI threads and the processing thread (goal: none lost; names per second), and
# *.ups files of 999 QL-6 records read and written (goal: at least 100 MB/s). The application is
# the instrument tests' fake.
vexa_bench(bench_performance_names SOURCES ${CMAKE_CURRENT_LIST_DIR}/replies/PerformanceNamesBench.cpp
           ${VEXA_BENCH_QL_PEER_SOURCES}
           DEPENDS vexa_app_arranger vexa_test_fakes)
vexa_bench(bench_ups_files SOURCES ${CMAKE_CURRENT_LIST_DIR}/replies/UpsFileBench.cpp DEPENDS vexa_app_arranger)
