# From VEXA's MIDI layer over JACK through tqmx-host to a simulated arranger that echoes, and back:
# round-trip latency, beside a bare JACK loop of the same run (a JACK server with the dummy driver).
if(TARGET tqmx_host)
  vexa_bench(bench_tqmx_e2e SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tqmxe2e/TqmxE2eBench.cpp
             DEPENDS tqmx_host vexa_midi vexa_thread)
endif()
