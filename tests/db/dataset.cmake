# Connection, DataSet, its table model and the display formats.
find_package(Qt6 REQUIRED COMPONENTS Test)
vorna_add_test(vorna_db_connection_test db
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/connection_test.cpp
  LIBS vorna_db SQLite::SQLite3)
vorna_add_test(vorna_db_dataset_test db
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/dataset_test.cpp
  LIBS vorna_db)
vorna_add_test(vorna_db_datasetmodel_test db
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/datasetmodel_test.cpp ${CMAKE_CURRENT_LIST_DIR}/displayformat_test.cpp
  LIBS vorna_db Qt6::Test Qt6::Gui)
