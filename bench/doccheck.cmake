# Storing a documentation check and the supervisor's logon, on a large synthetic plant.
add_executable(bench_doccheck ${CMAKE_CURRENT_LIST_DIR}/doccheck_bench.cpp)
target_link_libraries(bench_doccheck PRIVATE vorna_receiving vorna_server benchmark::benchmark vorna_warnings)
target_compile_definitions(bench_doccheck PRIVATE VORNA_BENCH_DIR="${CMAKE_CURRENT_BINARY_DIR}")
