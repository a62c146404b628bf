# The inputs that are another case's outputs (cmake -P):
#
#   E2E_DIR  tests/e2e
#   WORK_DIR a scratch folder, removed and made afresh
#   MODE     check: fail naming each derived input that differs from its source;
#            write: write each one afresh from its source
#
#   models/example_transient_composite/example.cbf  from run_transient_forward's example.cbf
#   models/example_steady_particles/pathline.txt    from run_steady_pathline's pathline.txt
#   models/example_steady_particles/endpoint.txt    from run_steady_pathline's endpoint.txt
#   models/example_steady_particles/timesers.txt    from run_steady_timeseries_interval's timesers.txt
#   cases/run_restart_endpoint/restart.end          from run_steady_stop_time's endpoint.txt,
#                                                   the word ACTIVE added to its first line
foreach(v E2E_DIR WORK_DIR MODE)
  if(NOT DEFINED ${v} OR "${${v}}" STREQUAL "")
    message(FATAL_ERROR "derived_inputs.cmake: ${v} is not set")
  endif()
endforeach()

set(work "${WORK_DIR}")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")
set(problems "")

# derive(<input> <source> [ACTIVE]): the input, from the source reference,
# with " ACTIVE" added to the end of its first line when ACTIVE is given.
function(derive input source)
  set(from "${E2E_DIR}/cases/${source}")
  set(to "${E2E_DIR}/${input}")
  string(MAKE_C_IDENTIFIER "${input}" tmp)
  set(tmp "${work}/${tmp}")
  if(ARGV2 STREQUAL "ACTIVE")
    file(READ "${from}" text)
    string(FIND "${text}" "\n" eol)
    if(eol LESS 0)
      message(FATAL_ERROR "${from} has no first line")
    endif()
    string(SUBSTRING "${text}" 0 ${eol} first)
    string(SUBSTRING "${text}" ${eol} -1 rest)
    file(WRITE "${tmp}" "${first} ACTIVE${rest}")
  else()
    configure_file("${from}" "${tmp}" COPYONLY)
  endif()
  if(MODE STREQUAL "write")
    configure_file("${tmp}" "${to}" COPYONLY)
  else()
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${tmp}" "${to}" RESULT_VARIABLE same)
    if(NOT same EQUAL 0)
      set(problems "${problems}${input} is not what ${source} gives\n" PARENT_SCOPE)
    endif()
  endif()
endfunction()

derive(models/example_transient_composite/example.cbf run_transient_forward/expected/example.cbf)
derive(models/example_steady_particles/pathline.txt run_steady_pathline/expected/pathline.txt)
derive(models/example_steady_particles/endpoint.txt run_steady_pathline/expected/endpoint.txt)
derive(models/example_steady_particles/timesers.txt run_steady_timeseries_interval/expected/timesers.txt)
derive(cases/run_restart_endpoint/restart.end run_steady_stop_time/expected/endpoint.txt ACTIVE)

if(problems)
  message(FATAL_ERROR "derived inputs out of date (build the target renew-references):\n${problems}")
endif()
