# DataSet read and apply speed against the bare engine.
add_executable(vorna_dataset_bench ${CMAKE_CURRENT_LIST_DIR}/dataset_bench.cpp)
target_link_libraries(vorna_dataset_bench PRIVATE vorna_db SQLite::SQLite3 benchmark::benchmark vorna_warnings)
