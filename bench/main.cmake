# The program: offscreen start-up to the main window with two instruments on virtual devices.
vexa_bench(bench_startup SOURCES ${CMAKE_CURRENT_LIST_DIR}/main/StartupBench.cpp DEPENDS vexa_app_main)
# Global Settings OK to the MIDI ports restored, with module, arranger and controller on virtual devices.
vexa_bench(bench_global_settings SOURCES ${CMAKE_CURRENT_LIST_DIR}/main/GlobalSettingsBench.cpp DEPENDS vexa_app_main)
# Start-up on an X server with no other client, with and without the display check, side by side.
vexa_bench(bench_display_check SOURCES ${CMAKE_CURRENT_LIST_DIR}/main/DisplayCheckBench.cpp DEPENDS vexa_app_main)
