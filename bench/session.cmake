# The session a handle carries: what the module's connection pays for joining the host's.
add_executable(vorna_session_bench ${CMAKE_CURRENT_LIST_DIR}/session_bench.cpp)
target_link_libraries(vorna_session_bench PRIVATE vorna_db benchmark::benchmark vorna_warnings)
