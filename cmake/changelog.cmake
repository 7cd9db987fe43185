# The releases, read from the changelog: the one place where a version and its
# date are written down. The project's version, the AppStream <releases> and
# the manual page's date all follow from it.

# murk_read_changelog(FILE) reads a changelog in Debian's format, newest entry
# first, and sets in the caller's scope:
#   MURK_VERSION, MURK_RELEASE_DATE   the newest entry's version and date
#   MURK_RELEASE_VERSIONS, MURK_RELEASE_DATES
#                                     every entry's, newest first
# Dates are written YYYY-MM-DD, as the entry's own trailer gives them (its time
# zone is kept, not converted).
function(murk_read_changelog file)
  file(READ "${file}" text)
  # Each entry opens with "package (version) distribution; urgency=..." at the
  # start of a line and closes with
  # " -- name <address>  Day, DD Mon YYYY HH:MM:SS +ZZZZ".
  string(PREPEND text "\n")
  string(REGEX MATCHALL "\n[a-z0-9][a-z0-9.+-]* \\([^)\n]+\\)" headers "${text}")
  string(REGEX MATCHALL
    "\n -- [^\n]*>  [A-Z][a-z][a-z], [0-9][0-9]? [A-Z][a-z][a-z] [0-9][0-9][0-9][0-9] "
    trailers "${text}")
  list(LENGTH headers count)
  list(LENGTH trailers closed)
  if(count EQUAL 0 OR NOT count EQUAL closed)
    message(FATAL_ERROR "${file}: ${count} entries open and ${closed} close with a dated "
      "' -- name <address>  Day, DD Mon YYYY ...' line; each entry needs both")
  endif()

  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  set(versions)
  set(dates)
  foreach(header trailer IN ZIP_LISTS headers trailers)
    string(REGEX MATCH "\\(([^)]+)\\)" _ "${header}")
    list(APPEND versions "${CMAKE_MATCH_1}")
    string(REGEX MATCH ", ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9]+) $" _ "${trailer}")
    set(day "${CMAKE_MATCH_1}")
    set(year "${CMAKE_MATCH_3}")
    list(FIND months "${CMAKE_MATCH_2}" month)
    if(month EQUAL -1)
      message(FATAL_ERROR "${file}: no month '${CMAKE_MATCH_2}' in${trailer}")
    endif()
    math(EXPR month "${month} + 1")
    foreach(part day month)
      string(LENGTH "${${part}}" digits)
      if(digits EQUAL 1)
        set(${part} "0${${part}}")
      endif()
    endforeach()
    list(APPEND dates "${year}-${month}-${day}")
  endforeach()

  list(GET versions 0 newest_version)
  list(GET dates 0 newest_date)
  set(MURK_VERSION "${newest_version}" PARENT_SCOPE)
  set(MURK_RELEASE_DATE "${newest_date}" PARENT_SCOPE)
  set(MURK_RELEASE_VERSIONS "${versions}" PARENT_SCOPE)
  set(MURK_RELEASE_DATES "${dates}" PARENT_SCOPE)
endfunction()
