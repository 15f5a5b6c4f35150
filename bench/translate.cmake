# The Oracle dialect translator: cached lookup and first translation of a statement.
add_executable(vorna_translate_bench ${CMAKE_CURRENT_LIST_DIR}/translate_bench.cpp)
target_link_libraries(vorna_translate_bench PRIVATE vorna_db benchmark::benchmark vorna_warnings)
