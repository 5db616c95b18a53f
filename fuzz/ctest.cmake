# The fuzz targets for a short while under ctest: include(${CMAKE_SOURCE_DIR}/fuzz/ctest.cmake)
# from tests/CMakeLists.txt. fuzz/run.sh builds them with clang (ASan, UBSan) into fuzz/out/ and
# runs each for 30 seconds; without clang or libFuzzer it exits 77 and the test is skipped.
add_test(NAME fuzz.Short COMMAND bash ${CMAKE_SOURCE_DIR}/fuzz/run.sh 30)
set_tests_properties(fuzz.Short PROPERTIES
  SKIP_RETURN_CODE 77
  TIMEOUT 600
  ENVIRONMENT "VELMARIN_CORPUS_DIR=${CMAKE_SOURCE_DIR}/../shared/corpus")
