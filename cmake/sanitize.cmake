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
# mesa: on X11, SDL backs the window surface with an OpenGL texture, and
# mesa's software driver leaves a few blocks behind when SDL unloads it at
# shutdown. Once unloaded, its code has no module name left for a suppression
# to match, so the end-to-end tests preload the driver into the game (the
# harness turns MURK_GAME_PRELOAD into LD_PRELOAD): it then stays mapped, and
# what it holds stays reachable. ASan must then accept not being first in the
# list of libraries.
find_file(MURK_MESA_DRIVER swrast_dri.so
  PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/dri /usr/lib/dri NO_DEFAULT_PATH)
if(MURK_MESA_DRIVER)
  set(MURK_GAME_PRELOAD ${MURK_MESA_DRIVER})
endif()
file(WRITE ${PROJECT_BINARY_DIR}/sanitizer_environment.cmake
  "set(ENV{ASAN_OPTIONS} \"detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:verify_asan_link_order=0\")\n"
  "set(ENV{LSAN_OPTIONS} \"suppressions=${MURK_SUPPRESSIONS}/lsan.supp:print_suppressions=0\")\n"
  "set(ENV{UBSAN_OPTIONS} \"print_stacktrace=1:halt_on_error=1\")\n"
  "set(ENV{MURK_GAME_PRELOAD} \"${MURK_GAME_PRELOAD}\")\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
  ${PROJECT_BINARY_DIR}/sanitizer_environment.cmake)
