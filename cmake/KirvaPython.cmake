# The Python interpreter that runs the build's scripts (Python3::Interpreter,
# Python3_EXECUTABLE). The scripts that read and write the exe need pefile,
# which Debian packages for its own interpreter (python3-pefile); a python3
# that comes earlier in PATH, such as one of pyenv or a virtual environment,
# may lack it. So the first python3 in PATH that can import pefile is taken,
# unless one is named with -DPython3_EXECUTABLE. Included by the top-level
# project before anything else looks for Python.

function(kirva_python_has_pefile result candidate)
  execute_process(COMMAND ${candidate} -c "import pefile" RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(NOT status EQUAL 0)
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

if(NOT DEFINED CACHE{Python3_EXECUTABLE})
  find_program(KIRVA_PYTHON_WITH_PEFILE NAMES python3 VALIDATOR kirva_python_has_pefile
               DOC "A Python 3 interpreter that can import pefile")
  if(NOT KIRVA_PYTHON_WITH_PEFILE)
    message(FATAL_ERROR "No python3 in PATH can import pefile: install python3-pefile "
                        "(bash scripts/install-deps.sh), or name an interpreter with -DPython3_EXECUTABLE=...")
  endif()
  set(Python3_EXECUTABLE ${KIRVA_PYTHON_WITH_PEFILE} CACHE FILEPATH "The Python 3 interpreter of the build's scripts")
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
