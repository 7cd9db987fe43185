# The sanitized build: AddressSanitizer (with its leak checker) and
# UndefinedBehaviorSanitizer, every finding fatal. -O1 keeps it quick to build
# and run while leaving stack traces readable.
set(MURK_SANITIZER_FLAGS
  -fsanitize=address,undefined,float-cast-overflow
  -fno-sanitize-recover=all
  -fno-omit-frame-pointer
  -O1 -g)
add_compile_options(${MURK_SANITIZER_FLAGS})
add_link_options(${MURK_SANITIZER_FLAGS})

# Every test in this tree runs with the sanitizers' options and the
# suppressions kept beside the tests. ctest reads this file before it runs
# anything, and the variables it sets reach every test it starts; the program
# itself never reads them.
set(MURK_SUPPRESSIONS ${PROJECT_SOURCE_DIR}/tests/sanitizers)
file(WRITE ${PROJECT_BINARY_DIR}/sanitizer_environment.cmake
  "set(ENV{ASAN_OPTIONS} \"detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1\")\n"
  "set(ENV{LSAN_OPTIONS} \"suppressions=${MURK_SUPPRESSIONS}/lsan.supp:print_suppressions=0\")\n"
  "set(ENV{UBSAN_OPTIONS} \"print_stacktrace=1:halt_on_error=1\")\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
  ${PROJECT_BINARY_DIR}/sanitizer_environment.cmake)
