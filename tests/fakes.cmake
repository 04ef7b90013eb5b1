# The fake applications of the instrument and song tests and the stand-in MIDI threads, built once
# for the test programs, fuzz targets and benchmarks that run the model without the program.
if(NOT TARGET vexa_test_fakes)
  vexa_library(vexa_test_fakes STATIC SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/app/instruments/FakeInstrumentApplication.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app/instruments/StandInThreads.cpp
    DEPENDS vexa_app_instruments)
  vexa_library(vexa_test_song_fakes STATIC SOURCES ${CMAKE_CURRENT_LIST_DIR}/app/songs/FakeSongApplication.cpp
    DEPENDS vexa_test_fakes vexa_app_songs)
endif()
