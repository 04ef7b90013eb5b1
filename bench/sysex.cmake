# The SysEx classifier and describer on a mixed stream of received messages (goal: at least
# 2,000,000 messages per second).
vexa_bench(bench_sysex_classify SOURCES ${CMAKE_CURRENT_LIST_DIR}/instruments/SysExClassifyBench.cpp
           DEPENDS vexa_app_instruments)
