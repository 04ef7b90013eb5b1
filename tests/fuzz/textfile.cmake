# The line reader of MIRUVO.cfg and instrument definition files.
vexa_fuzz(fuzz_textfile SOURCES ${PROJECT_SOURCE_DIR}/tests/fuzz/TextFileFuzz.cpp DEPENDS vexa_app_shared)
