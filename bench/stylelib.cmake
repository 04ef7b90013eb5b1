# Zorvan: reading a style of 60 full patterns, without and with the dump (conversion check).
vexa_bench(bench_style_read SOURCES ${CMAKE_CURRENT_LIST_DIR}/stylelib/StyleReadBench.cpp DEPENDS zorvan)
# Zorvan: writing a style of 60 full patterns, without and with the dump.
vexa_bench(bench_style_write SOURCES ${CMAKE_CURRENT_LIST_DIR}/stylelib/StyleWriteBench.cpp DEPENDS zorvan)
