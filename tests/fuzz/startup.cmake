# The readers of start-up: MIRUVO.cfg with the command line, and the system data files
# Controller.mvd, Favorites.mvd and UserInstruments.mvd.
vexa_fuzz(fuzz_startup_config SOURCES ${CMAKE_CURRENT_LIST_DIR}/StartupConfigFuzz.cpp DEPENDS vexa_app_application)
foreach(kind IN ITEMS controller favorites user_instruments)
  vexa_fuzz(fuzz_${kind}_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/SystemDataFuzz.cpp DEPENDS vexa_app_application)
endforeach()
if(TARGET fuzz_controller_file)
  target_compile_definitions(fuzz_controller_file PRIVATE SYSTEM_DATA_FILE="Controller.mvd")
  target_compile_definitions(fuzz_favorites_file PRIVATE SYSTEM_DATA_FILE="Favorites.mvd")
  target_compile_definitions(fuzz_user_instruments_file PRIVATE SYSTEM_DATA_FILE="UserInstruments.mvd")
endif()
