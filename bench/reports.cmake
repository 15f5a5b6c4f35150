# Report pages: preview pictures and PDF, and what keeping texts in their boxes costs.
add_executable(vorna_reports_bench ${CMAKE_CURRENT_LIST_DIR}/reports_bench.cpp)
target_link_libraries(vorna_reports_bench PRIVATE vorna_reports benchmark::benchmark vorna_warnings)
