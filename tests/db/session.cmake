# Named connections and the session a database handle carries between the connections that
# share it.
vorna_add_test(vorna_db_session_test db
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/session_test.cpp
  LIBS vorna_db SQLite::SQLite3)
