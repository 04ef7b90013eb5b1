# The developer's conversion check of a folder of 100 small style files.
vexa_bench(bench_style_folder SOURCES ${CMAKE_CURRENT_LIST_DIR}/core/StyleFolderBench.cpp DEPENDS vexa_app_application)
