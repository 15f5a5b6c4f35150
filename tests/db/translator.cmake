# The Oracle dialect of the embedded engine: translation table on a real plant file with the
# server installed, the date and number formats.
vorna_add_test(vorna_db_translator_test db
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/translator_test.cpp ${CMAKE_CURRENT_LIST_DIR}/translator_format_test.cpp
  LIBS vorna_db vorna_server)
