# murk_read_changelog on a changelog of two entries: newest first, and each
# date as its entry writes it (the one-digit day padded, the time zone not
# applied).
# Usage: cmake -DCHANGELOG_CMAKE=cmake/changelog.cmake -DFIXTURE=CHANGELOG -P changelog_test.cmake

include(${CHANGELOG_CMAKE})
murk_read_changelog(${FIXTURE})

function(expect variable value)
  if(NOT "${${variable}}" STREQUAL "${value}")
    message(SEND_ERROR "${variable} is '${${variable}}', expected '${value}'")
  endif()
endfunction()
expect(MURK_VERSION 1.1.0)
expect(MURK_RELEASE_DATE 2027-03-05)
expect(MURK_RELEASE_VERSIONS "1.1.0;1.0.0")
expect(MURK_RELEASE_DATES "2027-03-05;2026-12-15")
