# The wire format of the driver host's control sockets: the open answer, request and reply headers.
vexa_fuzz(fuzz_control_protocol SOURCES ${PROJECT_SOURCE_DIR}/tests/fuzz/ControlProtocolFuzz.cpp)
