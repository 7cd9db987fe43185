# Run after the link: emscripten's file packager names the data package by a
# random UUID, which only its cache in the browser's IndexedDB reads (not used
# here). The same data gets the same name, drawn from its SHA-256, so that
# the script's bytes depend on the sources alone.
#   cmake -DSCRIPT=murkhollow.js -DDATA=murkhollow.data -P stable_package_id.cmake
file(SHA256 ${DATA} hash)
string(REGEX REPLACE "^(........)(....)(....)(....)(............).*$" "\\1-\\2-\\3-\\4-\\5" id
  ${hash})
file(READ ${SCRIPT} script)
string(REGEX REPLACE "\"package_uuid\":\"[0-9a-f-]+\"" "\"package_uuid\":\"${id}\"" stable
  "${script}")
if(stable STREQUAL script AND NOT script MATCHES "\"package_uuid\":\"${id}\"")
  message(FATAL_ERROR "no package_uuid in ${SCRIPT}")
endif()
file(WRITE ${SCRIPT} "${stable}")
