# The MIDI monitor: a worker's AddMonitorEvent call (it never waits for the user interface) and the
# rows per second that an offscreen main window shows.
vexa_bench(bench_monitor SOURCES ${CMAKE_CURRENT_LIST_DIR}/frame/MonitorBench.cpp DEPENDS vexa_app_frame)
