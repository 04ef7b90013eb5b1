# The QL arranger's full configuration send to the simulated arranger on the virtual back-end, at
# the sends' real pauses, per model; the application is the instrument tests' fake.
vexa_bench(bench_arranger_send SOURCES ${CMAKE_CURRENT_LIST_DIR}/arranger/ConfigurationSendBench.cpp
           ${PROJECT_SOURCE_DIR}/tests/app/instruments/FakeInstrumentApplication.cpp
           DEPENDS vexa_app_model vexa_test_peers)
