# What makes the Windows build's outputs the same, byte for byte, wherever and
# whenever one commit is built: the exe and the release zip take their time
# stamps from the source, not from the clock, and no build path lands in the
# image.
#
#   KIRVA_SOURCE_DATE_EPOCH       the time of the source, in seconds since
#                                 1970 (UTC): $SOURCE_DATE_EPOCH when it is set
#                                 at configure time, otherwise the commit time
#                                 of the checkout's HEAD, or of the commit that
#                                 git archive packed; 1980-01-01 with a warning
#                                 when there is none of these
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

  find_package(Git QUIET)
  if(Git_FOUND)
    # Only a checkout of this project counts, not one that a copy of the
    # source happens to lie in.
    execute_process(
      COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} rev-parse --show-toplevel
      OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE git_result ERROR_QUIET)
    set(commit_time "")
    file(REAL_PATH ${PROJECT_SOURCE_DIR} source_dir)
    if(git_result EQUAL 0 AND top)
      file(REAL_PATH "${top}" top)
    endif()
    if(git_result EQUAL 0 AND top STREQUAL source_dir)
      execute_process(
        COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
        OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE git_result ERROR_QUIET)
    endif()
    if(git_result EQUAL 0 AND commit_time MATCHES "^[0-9]+$")
      # A new commit or a checkout moves HEAD: configure again, so that the
      # next build takes the new commit's time.
      execute_process(
        COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} rev-parse --path-format=absolute
                --git-path HEAD --git-path logs/HEAD --git-path packed-refs
        OUTPUT_VARIABLE git_files OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE git_result ERROR_QUIET)
      execute_process(
        COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} symbolic-ref -q HEAD
        OUTPUT_VARIABLE branch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(branch)
        execute_process(
          COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} rev-parse --path-format=absolute --git-path ${branch}
          OUTPUT_VARIABLE branch_file OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        string(APPEND git_files "\n${branch_file}")
      endif()
      string(REPLACE "\n" ";" git_files "${git_files}")
      foreach(file IN LISTS git_files)
        if(EXISTS "${file}")
          set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
        endif()
      endforeach()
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
