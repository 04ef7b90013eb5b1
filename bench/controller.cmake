# A controller's stream through its input thread and processing thread into the capture track, and
# the CSV export of what was captured; the application is the instrument tests' fake.
vexa_bench(bench_controller_capture SOURCES ${CMAKE_CURRENT_LIST_DIR}/controller/ControllerCaptureBench.cpp
           DEPENDS vexa_app_songs vexa_test_fakes)
