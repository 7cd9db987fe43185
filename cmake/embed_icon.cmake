# Run as `cmake -DSVG=... -DSIZE=... -DOUTPUT=... -DRSVG_CONVERT=... -DPNGTOPAM=...
# -P embed_icon.cmake`: draws the game's icon from its SVG at SIZE by SIZE
# pixels and writes them into OUTPUT, a C++ source that defines what
# src/platform/icon_pixels.hpp declares. The window's icon thus comes from the same
# drawing as the desktop's, and the game reads no image file at run time.
#
# rsvg-convert draws the SVG into a PNG; pngtopam unpacks that into a PAM: a
# short text header, then the pixels raw, row by row, red, green, blue, alpha.

cmake_minimum_required(VERSION 3.25)

foreach(var SVG SIZE OUTPUT RSVG_CONVERT PNGTOPAM)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "embed_icon.cmake needs -D${var}=...")
  endif()
endforeach()

execute_process(
  COMMAND "${RSVG_CONVERT}" --width=${SIZE} --height=${SIZE} "${SVG}"
  COMMAND "${PNGTOPAM}" -alphapam
  OUTPUT_FILE "${OUTPUT}.pam"
  RESULTS_VARIABLE results
  ERROR_VARIABLE errors)
foreach(result IN LISTS results)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "drawing ${SVG} failed (${results}): ${errors}")
  endif()
endforeach()

# The header is plain text, which the pixels follow at once.
file(READ "${OUTPUT}.pam" text LIMIT 128)
set(header "P7\nWIDTH ${SIZE}\nHEIGHT ${SIZE}\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n")
string(LENGTH "${header}" header_length)
string(SUBSTRING "${text}" 0 ${header_length} found)
if(NOT found STREQUAL header)
  message(FATAL_ERROR "${SVG} drawn as\n${found}\nnot as\n${header}")
endif()
# As hexadecimal digits, two to a byte, every byte reads intact.
file(READ "${OUTPUT}.pam" pixels OFFSET ${header_length} HEX)
file(REMOVE "${OUTPUT}.pam")
string(LENGTH "${pixels}" digits)
math(EXPR want_digits "${SIZE} * ${SIZE} * 4 * 2")
if(NOT digits EQUAL want_digits)
  message(FATAL_ERROR "${SVG} drawn into ${digits} hexadecimal digits, not ${want_digits}")
endif()

# Sixteen bytes (32 digits) to a line.
string(REGEX REPLACE "(................................)" "  \\1\n" bytes "${pixels}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
get_filename_component(name "${SVG}" NAME)
file(WRITE "${OUTPUT}.new" "// Made by cmake/embed_icon.cmake from ${name}; do not edit.
#include \"platform/icon_pixels.hpp\"

namespace murk {

extern const int ICON_SIZE = ${SIZE};
extern const unsigned char ICON_PIXELS[${SIZE} * ${SIZE} * 4] = {
${bytes}};

}  // namespace murk
")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
