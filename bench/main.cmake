# The program: offscreen start-up to the main window with two instruments on virtual devices.
vexa_bench(bench_startup SOURCES ${CMAKE_CURRENT_LIST_DIR}/main/StartupBench.cpp DEPENDS vexa_app_main)
