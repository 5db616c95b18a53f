# VELMARIN_SANITIZE=ON builds everything (libraries, editor, tests) with AddressSanitizer and
# UndefinedBehaviorSanitizer. Every report is fatal (-fno-sanitize-recover=all), so a fault cannot
# scroll past in a passing test. scripts/test-sanitized drives this build in build-sanitized/.
option(VELMARIN_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(VELMARIN_SANITIZE)
  # -O1 keeps the tests quick while the reports still point at the right line.
  set(VELMARIN_SANITIZER_FLAGS
    -fsanitize=address,undefined
    -fno-sanitize-recover=all
    -fno-omit-frame-pointer
    -g -O1)
  add_compile_options(${VELMARIN_SANITIZER_FLAGS})
  add_link_options(-fsanitize=address,undefined)
  # With its runtime linked in, UndefinedBehaviorSanitizer honours log_path as AddressSanitizer
  # does (the shared one ignores it), so that its reports reach the file of each process.
  string(APPEND CMAKE_EXE_LINKER_FLAGS " -static-libubsan")
endif()
