# The profile file reader: any text parses, and what it writes back parses to the same contents.
vexa_fuzz(fuzz_profile SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProfileFuzz.cpp DEPENDS vexa_profile)
