# End-to-end cases of whole tracking runs (steady and transient, forward and
# backward, each output mode, restart, generated locations, weak sinks, stop
# zone, endpoint filter).
#
# Each case folder cases/run_*/ names its model in MODEL (the bundled example
# model, steady or transient, under models/, or the small weak-sink row) and
# holds what is its own: the name file where it differs, the response file
# run.rsp that the run replays, starting locations, and NOTE.txt saying what
# of its reference outputs was checked by hand.  The references are the
# program's own outputs; runs of a release and of a sanitized debug build
# give the same bytes, so they are compared byte for byte.  Two inputs come
# from another case's outputs: models/example_transient_composite/example.cbf
# (read by run_generated_volume, run_transient_backward,
# run_transient_timeseries and run_transient_range_end) is
# run_transient_forward/expected/example.cbf, and restart.end of
# run_restart_endpoint is run_steady_stop_time's expected/endpoint.txt with
# the word ACTIVE added to its first line; the target renew-references
# renews them with their sources.

function(pk_run_case name)
  pk_e2e_test(NAME peltrak.${name} PROGRAM peltrak CASE ${name} ARGS run.rsp ${ARGN})
endfunction()

# Steady flow, forward and backward.
pk_run_case(run_steady_forward OUTPUTS endpoint.txt summary.pel)
pk_run_case(run_steady_backward OUTPUTS endpoint.txt summary.pel)
pk_run_case(run_steady_stop_time OUTPUTS endpoint.txt)

# Output modes: PATHLINE, TIME-SERIES at a constant interval and at the
# time points of a file.
pk_run_case(run_steady_pathline OUTPUTS pathline.txt endpoint.txt)
pk_run_case(run_steady_timeseries_interval OUTPUTS timesers.txt)
pk_run_case(run_steady_timeseries_file OUTPUTS timesers.txt)

# Restart of the active particles of run_steady_stop_time.
pk_run_case(run_restart_endpoint OUTPUTS endpoint.txt summary.pel)

# Generated starting locations with repeated releases: on cell faces in
# steady flow (with the stored locations file), in cell volumes in transient
# flow.
pk_run_case(run_generated_faces OUTPUTS endpoint.txt genloc.dat)
pk_run_case(run_generated_volume OUTPUTS endpoint.txt)

# Transient flow over two stress periods: the composite budget file built in
# the run, and kept from it for a backward run.
pk_run_case(run_transient_forward OUTPUTS endpoint.txt example.cbf summary.pel)
pk_run_case(run_transient_backward OUTPUTS endpoint.txt summary.pel)

# Stop zone, with all end points recorded and with the endpoint filter.
pk_run_case(run_stop_zone OUTPUTS endpoint.txt summary.pel)
pk_run_case(run_endpoint_filter OUTPUTS endpoint.txt summary.pel)

# Weak-sink options on a row whose middle cell loses half its inflow to a
# well: pass through, stop, and the strength limit on either side of 0.5.
foreach(c pass stop strength strength_stop)
  pk_run_case(run_weak_sink_${c} OUTPUTS endpoint)
endforeach()

# Cell water balance of every step of the transient example.
pk_run_case(run_balance OUTPUTS summary.pel)

# Transient details: time points on step ends, the stored steps running out
# with particles still moving, a reference time outside the simulation.
pk_run_case(run_transient_timeseries OUTPUTS timesers.txt)
pk_run_case(run_transient_range_end OUTPUTS endpoint.txt summary.pel)
pk_run_case(run_reference_time_out_of_range OUTPUTS summary.pel screen.txt)

# Weak sinks tracked backward: stop, and the strength limit measured on the
# true inflow.
pk_run_case(run_weak_sink_backward_stop OUTPUTS endpoint)
pk_run_case(run_weak_sink_backward_strength OUTPUTS endpoint)
