# The warning flags of every target of ours, in one INTERFACE target that each
# target links: kirva_warnings. Included by the top-level project and by the
# pointer generator when it is built on its own as the host tool of the cross
# build.
include_guard(GLOBAL)

option(KIRVA_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" ON)

add_library(kirva_warnings INTERFACE)
target_compile_options(kirva_warnings INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion>
  $<$<AND:$<COMPILE_LANGUAGE:CXX>,$<BOOL:${KIRVA_WARNINGS_AS_ERRORS}>>:-Werror>)
