# The panel windows: a full redraw of the sound module's part page with its controls and of an
# arranger subpage (a background of 2400 x 1600) at 100 % and 200 %; the application is the
# instrument tests' fake.
vexa_bench(bench_panel SOURCES ${CMAKE_CURRENT_LIST_DIR}/panel/PanelBench.cpp
           DEPENDS vexa_app_panel vexa_test_fakes)
