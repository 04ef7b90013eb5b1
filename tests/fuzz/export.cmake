# The exporters' reading of an event's bytes: SysEx classification, descriptions and dump lines.
vexa_fuzz(fuzz_export_event SOURCES ${CMAKE_CURRENT_LIST_DIR}/ExportEventFuzz.cpp DEPENDS miruvo)
