# Tqmx4402: descriptors of a simulated device at start, bulk IN buffers into the packet dispatch,
# byte streams into the packet encoder with a ring that runs full.
vexa_fuzz(fuzz_tqmx_descriptors SOURCES ${CMAKE_CURRENT_LIST_DIR}/TqmxDescriptorFuzz.cpp
          DEPENDS tqmx_host Tqmx4402 vexa_kernel)
vexa_fuzz(fuzz_tqmx_dispatch SOURCES ${CMAKE_CURRENT_LIST_DIR}/TqmxDispatchFuzz.cpp DEPENDS Tqmx4402 vexa_kernel)
vexa_fuzz(fuzz_tqmx_encoder SOURCES ${CMAKE_CURRENT_LIST_DIR}/TqmxEncoderFuzz.cpp DEPENDS Tqmx4402 vexa_kernel)
# The control device's I/O controls with any code, lengths and bytes; the host's reader of control
# requests from a socket.
vexa_fuzz(fuzz_tqmx_control SOURCES ${CMAKE_CURRENT_LIST_DIR}/TqmxControlFuzz.cpp
          DEPENDS tqmx_host Tqmx4402 vexa_kernel)
vexa_fuzz(fuzz_tqmx_control_socket SOURCES ${CMAKE_CURRENT_LIST_DIR}/TqmxControlSocketFuzz.cpp DEPENDS tqmx_host)
