# The line reader of MIRUVO.cfg and instrument definition files.
vexa_fuzz(fuzz_textfile
  SOURCES ${PROJECT_SOURCE_DIR}/tests/fuzz/TextFileFuzz.cpp ${PROJECT_SOURCE_DIR}/app/ui/frame/TextFile.cpp
  DEPENDS vexa_base)
