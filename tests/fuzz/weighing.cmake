# Scale frame parsers. Their sources are compiled into each target so that libFuzzer sees
# their coverage. Run one with: ./weighing_fuzz_balanca tests/fuzz/weighing/corpus/fuzz_balanca
set(_weighing_parsers
  ${PROJECT_SOURCE_DIR}/src/weighing/Balanca.cpp
  ${PROJECT_SOURCE_DIR}/src/weighing/FrameVerdict.cpp
  ${PROJECT_SOURCE_DIR}/src/weighing/Pesagem.cpp
  ${PROJECT_SOURCE_DIR}/src/weighing/WeightFormat.cpp
  ${PROJECT_SOURCE_DIR}/src/weighing/PacketSplitter.cpp)
foreach(_t fuzz_balanca fuzz_read_scale_frame fuzz_extract_last_frame)
  string(REPLACE "fuzz_" "weighing_fuzz_" _name ${_t})
  vorna_add_fuzzer(${_name}
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/weighing/${_t}.cpp ${_weighing_parsers}
    LIBS Qt6::Core
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/weighing/corpus/${_t})
endforeach()
