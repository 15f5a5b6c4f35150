# Answer readers of the service clients. The integration sources are compiled into each
# target, so that libFuzzer sees their coverage and ASan/UBSan watch them (the vorna_db and
# vorna_services libraries they stand on are not instrumented). Run one with:
#   ./integrations_fuzz_quorvane_answers tests/fuzz/integrations/corpus/quorvane
file(GLOB _integration_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/integrations/*.cpp)
find_package(OpenSSL REQUIRED)
foreach(_t quorvane_answers traceability_answers)
  string(REPLACE "_answers" "" _corpus ${_t})
  vorna_add_fuzzer(integrations_fuzz_${_t}
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/integrations/fuzz_${_t}.cpp ${_integration_sources}
    LIBS vorna_db vorna_services Qt6::Core CURL::libcurl nlohmann_json::nlohmann_json OpenSSL::SSL
         OpenSSL::Crypto
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/integrations/corpus/${_corpus})
endforeach()
