# The MIDI monitor: a worker's AddMonitorEvent call (it never waits for the user interface) and the
# rows per second that an offscreen main window shows.
vexa_bench(bench_monitor SOURCES ${CMAKE_CURRENT_LIST_DIR}/frame/MonitorBench.cpp DEPENDS vexa_app_frame)
# The news ticker filled from 1 MiB of short lines: reading the text, and the painted list.
vexa_bench(bench_news_ticker SOURCES ${CMAKE_CURRENT_LIST_DIR}/frame/NewsTickerBench.cpp DEPENDS vexa_app_frame)
