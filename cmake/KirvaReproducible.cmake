# What makes the Windows build's outputs the same, byte for byte, wherever and
# whenever one commit is built: the exe and the release zip take their time
# stamps from the source, not from the clock, and no build path lands in the
# image.
#
#   KIRVA_SOURCE_DATE_EPOCH       the time of the source, in seconds since
#                                 1970 (UTC): $SOURCE_DATE_EPOCH when it is set
#                                 at configure time, otherwise the commit time
#                                 of the checkout's HEAD when it is configured,
#                                 or of the commit that git archive packed;
#                                 1980-01-01 with a warning when there is none
#                                 of these
#   KIRVA_SOURCE_DATE_EPOCH_FILE  a file holding that number, rewritten only
#                                 when it changes, for the steps that use it
#                                 to depend on
#
# Only the cross build ships anything, so the native builds are left as they
# are: their debug information keeps the real source paths.
include_guard(GLOBAL)

if(NOT CMAKE_SYSTEM_NAME STREQUAL "Windows")
  return()
endif()

function(kirva_source_date_epoch out_var)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
      message(FATAL_ERROR "SOURCE_DATE_EPOCH must be a number of seconds, not \"$ENV{SOURCE_DATE_EPOCH}\"")
    endif()
    set(${out_var} "$ENV{SOURCE_DATE_EPOCH}" PARENT_SCOPE)
    return()
  endif()

  # The commit time of this project's own checkout, read once when the build
  # is configured (scripts/test.sh and scripts/run.sh configure on every run;
  # after a commit, configure again). Named by its .git, so that a copy of the
  # source lying inside another checkout takes nothing from that one.
  find_package(Git QUIET)
  if(Git_FOUND AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
    execute_process(
      COMMAND ${GIT_EXECUTABLE} --git-dir=${PROJECT_SOURCE_DIR}/.git log -1 --format=%ct
      OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE git_result ERROR_QUIET)
    if(git_result EQUAL 0 AND commit_time MATCHES "^[0-9]+$")
      set(${out_var} "${commit_time}" PARENT_SCOPE)
      return()
    endif()
  endif()

  # An archive made by git archive has the commit time written into this file.
  file(READ ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/source-date-epoch.txt archived_time)
  string(STRIP "${archived_time}" archived_time)
  if(archived_time MATCHES "^[0-9]+$")
    set(${out_var} "${archived_time}" PARENT_SCOPE)
    return()
  endif()

  message(WARNING "No commit time found (no git checkout, no SOURCE_DATE_EPOCH): the exe and the zip "
                  "are stamped 1980-01-01. Set SOURCE_DATE_EPOCH to the commit's time to build the "
                  "published bytes.")
  set(${out_var} 315532800 PARENT_SCOPE)
endfunction()

kirva_source_date_epoch(KIRVA_SOURCE_DATE_EPOCH)
message(STATUS "Time stamp of the release outputs (SOURCE_DATE_EPOCH): ${KIRVA_SOURCE_DATE_EPOCH}")
set(KIRVA_SOURCE_DATE_EPOCH_FILE ${CMAKE_BINARY_DIR}/source-date-epoch.txt)
file(CONFIGURE OUTPUT ${KIRVA_SOURCE_DATE_EPOCH_FILE} CONTENT "${KIRVA_SOURCE_DATE_EPOCH}\n")

# The linker stamps the COFF header with $SOURCE_DATE_EPOCH instead of the
# time of the link. A launcher that the user has set still runs, after it.
list(PREPEND CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${KIRVA_SOURCE_DATE_EPOCH})

# __FILE__ in a header or an assertion, and the paths in debug information
# (the compiler's working folder among them), name the source and build
# folders as "." and "build". Without a trailing slash, so that the folders
# themselves match too. The build folder comes second: it may lie inside the
# source folder, and the last match wins.
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.>"
                    "$<$<COMPILE_LANGUAGE:CXX>:-ffile-prefix-map=${PROJECT_BINARY_DIR}=build>")
