# USB-MIDI packets: encoding and decoding throughput; latency from port bytes to the device's OUT
# endpoint and from its IN endpoint to a reader, through tqmx-host with a simulated device.
if(TARGET tqmx_host)
  vexa_bench(bench_usbmidi SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/usbmidi/UsbMidiBench.cpp
             DEPENDS tqmx_host Tqmx4402 vexa_kernel)
endif()
