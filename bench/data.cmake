# The data libraries: the sound table's generation and look-ups, and the memory of the panel
# pictures.
vexa_bench(bench_patchcharts SOURCES ${CMAKE_CURRENT_LIST_DIR}/data/PatchChartsBench.cpp
           DEPENDS PatchCharts)

# Loads Panel with dlopen into a process without Qt and reports the resident memory it adds.
vexa_bench(bench_panel_load SOURCES ${CMAKE_CURRENT_LIST_DIR}/data/PanelLoadBench.cpp
           DEPENDS ${CMAKE_DL_LIBS})
add_dependencies(bench_panel_load Panel vexa_gdi)
target_compile_definitions(bench_panel_load PRIVATE
  PANEL_LIBRARY="$<TARGET_FILE:Panel>" GDI_LIBRARY="$<TARGET_FILE:vexa_gdi>")

# Draws every panel picture once at 100 % and at 200 %: time and resident memory of the drawn
# pictures.
vexa_bench(bench_panel_draw SOURCES ${CMAKE_CURRENT_LIST_DIR}/data/PanelDrawBench.cpp
           DEPENDS Panel vexa_app_panel)
