# The news text of the news ticker: decoding, the frame and its items, the indentation, the rows.
vexa_fuzz(fuzz_news_text SOURCES ${PROJECT_SOURCE_DIR}/tests/fuzz/NewsTextFuzz.cpp DEPENDS vexa_app_application)
