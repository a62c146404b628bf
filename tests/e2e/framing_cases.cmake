# The same model written every way the flow model writes its binary files:
# with record markers and as raw streams, and with the budget terms as full
# arrays, as compact terms of types 1 to 4, and as compact terms whose lists
# carry auxiliary values (type 5).  pk_write_model writes the example
# model's head and budget files into the run folder in that form, over the
# copies the case folder holds; every form gives the same outputs, so each
# case compares with the one set of references of the case folder.
#
# "saved" is the form of the case folders' own files (full arrays, the well
# as a type 2 list, the recharge of layer 1 as type 4); it is run in the
# framing the case folder does not hold.  In "compact" the transient
# recharge is a type 3 term, in "aux" the steady well carries one auxiliary
# value and the transient one none.
foreach(framing records stream)
  foreach(budget saved full compact aux)
    set(form ${framing}_${budget})
    if(NOT budget STREQUAL "saved" OR framing STREQUAL "stream")
      # peltrak: ENDPOINT and PATHLINE of the steady run, ENDPOINT and the
      # composite budget file of the transient run.
      pk_e2e_test(NAME peltrak.${form}.steady_pathline PROGRAM peltrak CASE run_steady_pathline
                  SETUP pk_write_model steady ${framing} ${budget}
                  ARGS run.rsp OUTPUTS pathline.txt endpoint.txt)
      pk_e2e_test(NAME peltrak.${form}.transient_forward PROGRAM peltrak CASE run_transient_forward
                  SETUP pk_write_model transient ${framing} ${budget}
                  ARGS run.rsp OUTPUTS endpoint.txt example.cbf)
    endif()
    if(NOT budget STREQUAL "saved" OR framing STREQUAL "records")
      # korvelin: heads and recharge of layer 1, velocity vectors.
      pk_e2e_test(NAME korvelin.${form}.heads_layer PROGRAM korvelin CASE kv_heads
                  SETUP pk_write_model steady ${framing} ${budget}
                  OUTPUTS arccmd headitems heads)
      pk_e2e_test(NAME korvelin.${form}.recharge_layer PROGRAM korvelin CASE kv_recharge
                  SETUP pk_write_model steady ${framing} ${budget}
                  OUTPUTS arccmd budgetitems rech)
      pk_e2e_test(NAME korvelin.${form}.velocity_layer PROGRAM korvelin CASE kv_velocity
                  SETUP pk_write_model steady ${framing} ${budget}
                  OUTPUTS arccmd arcs veloitems veloitem)
    endif()
  endforeach()
endforeach()

# korvelin: the well of layer 2, a list term.  Its references hold the list
# forms only (see cases/kv_wells/NOTE.txt): the full array holds zeros that
# the table lists.
foreach(framing records stream)
  foreach(budget saved compact aux)
    pk_e2e_test(NAME korvelin.${framing}_${budget}.wells_layer PROGRAM korvelin CASE kv_wells
                SETUP pk_write_model steady ${framing} ${budget}
                OUTPUTS arccmd budgetitems wells)
  endforeach()
endforeach()
