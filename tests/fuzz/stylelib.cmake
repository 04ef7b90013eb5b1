# The style file reader of Zorvan, with and without its dump and rule logs.
vexa_fuzz(fuzz_style_read SOURCES ${CMAKE_CURRENT_LIST_DIR}/stylelib/FuzzStyleRead.cpp DEPENDS zorvan)
