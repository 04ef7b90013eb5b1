# The instruments' send road: 14-byte data sets through CInstrument::SendMessage (checksum, output
# ring slot, post) to a thread that takes them.
vexa_bench(bench_instrument_send SOURCES ${CMAKE_CURRENT_LIST_DIR}/instruments/SendMessageBench.cpp
           DEPENDS vexa_app_instruments)
