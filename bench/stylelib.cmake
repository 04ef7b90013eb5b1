# Zorvan: reading a style of 60 full patterns, without and with the dump (conversion check).
vexa_bench(bench_style_read SOURCES ${CMAKE_CURRENT_LIST_DIR}/stylelib/StyleReadBench.cpp DEPENDS zorvan)
