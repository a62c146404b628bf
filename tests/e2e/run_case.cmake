# Runs one end-to-end case (cmake -P, called by the tests that pk_e2e_test adds).
#
#   PROGRAM        the program to run
#   CASE_DIR       the case folder: its inputs, and expected/ with the reference outputs
#   MODELS_DIR     the folder of the models' inputs, models/
#   WORK_DIR       the run folder; removed and made afresh from the model and case folders
#   SETUP          a command run first in the run folder, its words separated by "|" (empty: none)
#   ARGS           the program's arguments, separated by "|"
#   EXIT_STATUS    the exit status the run must end with
#   OUTPUTS        files compared with expected/<file>, separated by "|"
#   PREFIX_OUTPUTS files whose beginning must be expected/<file>, byte for byte
#   SUFFIX_OUTPUTS files whose end must be expected/<file>, byte for byte
#   TOLERANCE      relative tolerance for the numbers of OUTPUTS (empty: byte for byte)
#   COMPARE        the comparison program
#
# The program runs in the run folder with stdin from /dev/null; what it writes
# to the screen is kept there as screen.txt (so a case can name it as an
# output) and stderr.txt.
#
# With the environment variable PK_E2E_RENEW set to 1 (the target
# renew-references), a run that ends with its exit status writes its outputs
# over the reference files instead of being compared with them; a case
# compared with TOLERANCE keeps its references, which are derived by hand.
foreach(v PROGRAM CASE_DIR WORK_DIR EXIT_STATUS COMPARE)
  if(NOT DEFINED ${v} OR "${${v}}" STREQUAL "")
    message(FATAL_ERROR "run_case.cmake: ${v} is not set")
  endif()
endforeach()
if(NOT IS_DIRECTORY "${CASE_DIR}")
  message(FATAL_ERROR "case folder ${CASE_DIR} does not exist")
endif()

# The case file MODEL names, one a line, the folders under MODELS_DIR whose
# inputs the case runs on.
set(model_dirs "")
if(EXISTS "${CASE_DIR}/MODEL")
  file(STRINGS "${CASE_DIR}/MODEL" models)
  foreach(m IN LISTS models)
    if(NOT IS_DIRECTORY "${MODELS_DIR}/${m}")
      message(FATAL_ERROR "model folder ${MODELS_DIR}/${m} named by ${CASE_DIR}/MODEL does not exist")
    endif()
    list(APPEND model_dirs "${MODELS_DIR}/${m}")
  endforeach()
endif()
string(REPLACE "|" ";" args "${ARGS}")
string(REPLACE "|" ";" outputs "${OUTPUTS}")
string(REPLACE "|" ";" prefix_outputs "${PREFIX_OUTPUTS}")
string(REPLACE "|" ";" suffix_outputs "${SUFFIX_OUTPUTS}")

# A fresh copy of the model folders and then of the case folder, without the
# reference outputs and MODEL; a case's file writes over a model's of the
# same name.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
# (file(COPY) leaves a file alone that has the source's time stamp, so the
# one of the same name goes first.)
function(copy_inputs dir)
  file(GLOB entries RELATIVE "${dir}" "${dir}/*")
  foreach(e IN LISTS entries)
    if(NOT e STREQUAL "expected" AND NOT e STREQUAL "MODEL")
      file(REMOVE_RECURSE "${WORK_DIR}/${e}")
      file(COPY "${dir}/${e}" DESTINATION "${WORK_DIR}")
    endif()
  endforeach()
endfunction()
foreach(m IN LISTS model_dirs)
  copy_inputs("${m}")
endforeach()
copy_inputs("${CASE_DIR}")

if(NOT "${SETUP}" STREQUAL "")
  string(REPLACE "|" ";" setup "${SETUP}")
  execute_process(
    COMMAND ${setup}
    WORKING_DIRECTORY "${WORK_DIR}"
    RESULT_VARIABLE setup_status
    OUTPUT_VARIABLE setup_out
    ERROR_VARIABLE setup_out)
  if(NOT setup_status EQUAL 0)
    message(FATAL_ERROR "the set-up command failed (${setup_status}): ${setup_out}")
  endif()
endif()

execute_process(
  COMMAND "${PROGRAM}" ${args}
  WORKING_DIRECTORY "${WORK_DIR}"
  INPUT_FILE /dev/null
  OUTPUT_FILE "${WORK_DIR}/screen.txt"
  ERROR_FILE "${WORK_DIR}/stderr.txt"
  RESULT_VARIABLE status
  TIMEOUT 120)

set(failures "")
if(NOT "${status}" STREQUAL "${EXIT_STATUS}")
  file(READ "${WORK_DIR}/screen.txt" screen LIMIT 4000)
  file(READ "${WORK_DIR}/stderr.txt" err LIMIT 4000)
  string(APPEND failures
    "exit status ${status}, expected ${EXIT_STATUS}\n--- screen ---\n${screen}\n--- stderr ---\n${err}\n")
endif()

function(compare_one mode file)
  set(expected "${CASE_DIR}/expected/${file}")
  if("$ENV{PK_E2E_RENEW}" STREQUAL "1")
    if(mode STREQUAL "tolerance")
      return()
    endif()
    file(MAKE_DIRECTORY "${CASE_DIR}/expected")
    execute_process(
      COMMAND "${COMPARE}" renew ${mode} "${expected}" "${WORK_DIR}/${file}"
      RESULT_VARIABLE rc
      OUTPUT_VARIABLE out
      ERROR_VARIABLE out)
    if(NOT rc EQUAL 0)
      set(failures "${failures}${out}" PARENT_SCOPE)
    endif()
    return()
  endif()
  if(NOT EXISTS "${expected}")
    set(failures "${failures}no reference file ${expected}\n" PARENT_SCOPE)
    return()
  endif()
  execute_process(
    COMMAND "${COMPARE}" ${mode} "${expected}" "${WORK_DIR}/${file}" ${ARGN}
    RESULT_VARIABLE rc
    OUTPUT_VARIABLE out
    ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    set(failures "${failures}${out}" PARENT_SCOPE)
  endif()
endfunction()

foreach(f IN LISTS outputs)
  if("${TOLERANCE}" STREQUAL "")
    compare_one(exact "${f}")
  else()
    compare_one(tolerance "${f}" "${TOLERANCE}")
  endif()
endforeach()
foreach(f IN LISTS prefix_outputs)
  compare_one(prefix "${f}")
endforeach()
foreach(f IN LISTS suffix_outputs)
  compare_one(suffix "${f}")
endforeach()

if(failures)
  # Unwrapped, so that each difference stays on one line.
  message("${failures}")
  message(FATAL_ERROR "case ${CASE_DIR} failed (run folder ${WORK_DIR})")
endif()
