# Finds what the Python module needs and sets TARNWICK_PYTHON_FOUND: an
# interpreter that imports NumPy (TARNWICK_PYTHON when given, else the first
# of `python3` on PATH and /usr/bin/python3 that does), its development files
# and pybind11's CMake package.
set(TARNWICK_PYTHON "" CACHE FILEPATH
  "Python interpreter for the module (default: the first python3 that imports NumPy)")
set(TARNWICK_PYTHON_FOUND OFF)

set(candidates "${TARNWICK_PYTHON}")
if(CMAKE_CROSSCOMPILING)
  # The interpreters found here run on the build machine, not the target.
  set(candidates "")
  message(STATUS "Python module: not built when cross-compiling")
elseif(NOT TARNWICK_PYTHON)
  find_program(TARNWICK_PATH_PYTHON3 python3)
  set(candidates "${TARNWICK_PATH_PYTHON3}" /usr/bin/python3)
endif()
set(chosen "")
foreach(candidate ${candidates})
  if(candidate AND EXISTS "${candidate}")
    execute_process(COMMAND "${candidate}" -c "import numpy"
      RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
    if(status EQUAL 0)
      set(chosen "${candidate}")
      break()
    endif()
    message(STATUS "Python module: ${candidate} has no NumPy, not used")
  endif()
endforeach()

if(chosen)
  set(Python_EXECUTABLE "${chosen}")
  set(PYBIND11_FINDPYTHON ON)
  find_package(Python 3.6 COMPONENTS Interpreter Development.Module QUIET)
  if(Python_FOUND)
    find_package(pybind11 CONFIG QUIET)
  endif()
  if(Python_FOUND AND pybind11_FOUND)
    set(TARNWICK_PYTHON_FOUND ON)
    # For scripts that run the build tree's package (CI's benchmark smoke run).
    set(TARNWICK_PYTHON_EXECUTABLE "${Python_EXECUTABLE}" CACHE INTERNAL "Interpreter of the Python module")
  else()
    message(STATUS "Python module: no pybind11 or no Python headers for ${chosen}")
  endif()
elseif(NOT CMAKE_CROSSCOMPILING)
  message(STATUS "Python module: no python3 with NumPy found")
endif()
