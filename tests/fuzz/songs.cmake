# The suite song file (*.mvs) of the song workspace.
vexa_fuzz(fuzz_mvs_read SOURCES ${PROJECT_SOURCE_DIR}/tests/fuzz/MvsReadFuzz.cpp DEPENDS vexa_app_model)
