# MIRUVO: CSV and text exports of long tracks.
vexa_bench(bench_export SOURCES ${CMAKE_CURRENT_LIST_DIR}/ExportBench.cpp DEPENDS miruvo)
