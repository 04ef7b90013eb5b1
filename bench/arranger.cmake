# The QL arranger's full configuration send to the simulated arranger on the virtual back-end, at
# the sends' real pauses, per model; the application is the instrument tests' fake.
vexa_bench(bench_arranger_send SOURCES ${CMAKE_CURRENT_LIST_DIR}/arranger/ConfigurationSendBench.cpp
           ${VEXA_BENCH_QL_PEER_SOURCES}
           DEPENDS vexa_app_arranger vexa_test_fakes)
# GCC 12 at -O3 sees a copy past a two-byte initializer list in the peer's message builder that the
# code does not make (its -Warray-bounds and -Wstringop-overread false positives on std::vector::insert).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set_source_files_properties(${PROJECT_SOURCE_DIR}/tests/peers/MakerSysEx.cpp PROPERTIES COMPILE_OPTIONS
    "-Wno-array-bounds;-Wno-stringop-overread")
endif()
# The style folder scan and the style-list filter.
vexa_bench(bench_style_scan SOURCES ${CMAKE_CURRENT_LIST_DIR}/arranger/StyleScanBench.cpp
           DEPENDS vexa_app_arranger vexa_test_fakes)
# The Performance List Manager's move of 500 of 999 QL-6 performances.
vexa_bench(bench_manager_move SOURCES ${CMAKE_CURRENT_LIST_DIR}/arranger/ManagerMoveBench.cpp
           DEPENDS vexa_app_arranger vexa_test_fakes)
