# Writes the CTest tests of the Wine cases, one per case that the built driver
# lists, into OUTPUT. Run by the build with `cmake -P` once kirva_wine_driver
# is built (see CMakeLists.txt), with
#   DRIVER, EXE, PACKAGE   the driver, the exe and the release zip (may be empty)
#   RUN_CASE, WINE_ENV     run-case.sh and wine-env.sh
#   ENVIRONMENT            NAME=value entries for the Wine session and the tests
#   OUTPUT, FAILED_OUTPUT  the tests; or, when listing fails, a failing test
#                          that says why (OUTPUT is then absent, so the next
#                          build lists again)
cmake_minimum_required(VERSION 3.25)

foreach(entry IN LISTS ENVIRONMENT)
  if(entry MATCHES "^([^=]+)=(.*)$")
    set(ENV{${CMAKE_MATCH_1}} "${CMAKE_MATCH_2}")
  endif()
endforeach()

file(REMOVE "${OUTPUT}" "${FAILED_OUTPUT}")

# The driver is a Windows program: it lists its cases in a Wine session of its
# own, as a case runs.
execute_process(
  COMMAND bash -c [[source "$1" && trap wine_env_stop EXIT && wine_env_start && timeout --kill-after=10 120 wine "$2" list]]
          list-cases "${WINE_ENV}" "${DRIVER}"
  OUTPUT_VARIABLE listed
  ERROR_VARIABLE errors
  RESULT_VARIABLE status)

# Each line: name, TAB, exe or package, TAB, summary. Only the first two
# fields are taken, so whatever a summary holds cannot upset CMake's lists.
string(REGEX MATCHALL "(^|\n)[a-z0-9_]+\t(exe|package)\t" cases "${listed}")
string(REGEX MATCHALL "\n" lines "${listed}")
list(LENGTH cases case_count)
list(LENGTH lines line_count)
if(NOT status EQUAL 0)
  set(problem "kirva_wine_driver list failed (${status}):\n${listed}${errors}")
elseif(case_count EQUAL 0 OR NOT case_count EQUAL line_count)
  set(problem "kirva_wine_driver list printed lines that are not cases:\n${listed}${errors}")
endif()

if(DEFINED problem)
  message(WARNING "${problem}")
  file(WRITE "${FAILED_OUTPUT}"
       "add_test(wine_case_list bash -c [=[printf '%s\\n' \"$0\"; exit 1]=] [=======[${problem}]=======])\n"
       "set_tests_properties(wine_case_list PROPERTIES LABELS wine)\n")
  return()
endif()

set(tests "# Written by WriteCaseTests.cmake from `kirva_wine_driver list`.\n")
foreach(item IN LISTS cases)
  string(REGEX MATCH "([a-z0-9_]+)\t(exe|package)" fields "${item}")
  set(name ${CMAKE_MATCH_1})
  if(CMAKE_MATCH_2 STREQUAL "package")
    if(PACKAGE STREQUAL "")
      continue()
    endif()
    set(target "${PACKAGE}")
  else()
    set(target "${EXE}")
  endif()
  string(APPEND tests
         "add_test(wine_${name} bash [==[${RUN_CASE}]==] [==[${DRIVER}]==] [==[${target}]==] ${name})\n"
         "set_tests_properties(wine_${name} PROPERTIES FIXTURES_REQUIRED kirva_wine_prefix LABELS wine TIMEOUT 180"
         " ENVIRONMENT [==[${ENVIRONMENT}]==])\n")
endforeach()
file(WRITE "${OUTPUT}.new" "${tests}")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
