# End-to-end cases of the converter: korvelin runs on a small model and the
# particle files of a tracker run, and its GIS files are compared.
#
# Each case folder holds the command string file arccmd (coverage name, name
# file kv.nam, coverage-parameters file kv.pmr), so that the run takes no
# keyboard input; korvelin deletes arccmd at start-up and the creators write
# their own command script under that name.  Each case's NOTE.txt says what
# was checked by hand in its references.  Where the screen is compared, only
# its end (from the creator's first line on) is: the banner and the readers'
# lines before it belong to other cases.

# Particle coverages, on the example model and the particle files of the
# tracker cases run_steady_pathline and run_steady_timeseries_interval.
pk_e2e_test(NAME korvelin.pathline_map PROGRAM korvelin CASE kv_pathline_map
            OUTPUTS arccmd arcs start last present final cum
                    startitems lastitems presentitems finalitems cumitems
            SUFFIX_OUTPUTS screen.txt)
pk_e2e_test(NAME korvelin.endpoint_final_rotated PROGRAM korvelin CASE kv_endpoint
            OUTPUTS arccmd points start final startitems finalitems
            SUFFIX_OUTPUTS screen.txt)
pk_e2e_test(NAME korvelin.timeseries_scaled PROGRAM korvelin CASE kv_timeseries
            OUTPUTS arccmd points start last present final cum
                    startitems lastitems presentitems finalitems cumitems
            SUFFIX_OUTPUTS screen.txt)
# Along row 2: the cross-section coverage comes first, then the pathlines.
pk_e2e_test(NAME korvelin.pathline_row_profile PROGRAM korvelin CASE kv_pathline_row
            OUTPUTS arccrs arcscrs cellitems cellitem arccmd arcs start final
            SUFFIX_OUTPUTS screen.txt)
pk_e2e_test(NAME korvelin.zones_of_transport PROGRAM korvelin CASE kv_zot
            OUTPUTS arccmd comtimend timitems zotitems timatr zotatr
                    timpnts zotpnts zotarcs zotpoly
            SUFFIX_OUTPUTS screen.txt)

# Model grid on a tiny 3 x 2 x 2 grid with one inactive cell: map view and a
# vertical profile along the row that holds the inactive cell.
pk_e2e_test(NAME korvelin.grid_map PROGRAM korvelin CASE kv_grid_map
            OUTPUTS arccrs arcscrs cellitems cellitem SUFFIX_OUTPUTS screen.txt)
pk_e2e_test(NAME korvelin.grid_row_profile PROGRAM korvelin CASE kv_grid_row
            OUTPUTS arccrs arcscrs cellitems cellitem SUFFIX_OUTPUTS screen.txt)

# Cell values and contours of layer 1 of the example model, from its head
# and budget files in the raw byte-stream framing.
pk_e2e_test(NAME korvelin.heads_layer PROGRAM korvelin CASE kv_heads
            OUTPUTS arccmd headitems heads SUFFIX_OUTPUTS screen.txt)
# Along row 5: the head table takes over the cross section's arccrs.
pk_e2e_test(NAME korvelin.heads_row_profile PROGRAM korvelin CASE kv_heads_row
            OUTPUTS arcscrs cellitems cellitem arccmd headitems headitem
            SUFFIX_OUTPUTS screen.txt)
pk_e2e_test(NAME korvelin.recharge_layer PROGRAM korvelin CASE kv_recharge
            OUTPUTS arccmd budgetitems rech SUFFIX_OUTPUTS screen.txt)
pk_e2e_test(NAME korvelin.contour_heads_layer PROGRAM korvelin CASE kv_contour
            OUTPUTS arccmd conitems conitem conarcs SUFFIX_OUTPUTS screen.txt)

# Velocity vectors of layer 1, porosity from constant control records.
pk_e2e_test(NAME korvelin.velocity_layer PROGRAM korvelin CASE kv_velocity
            OUTPUTS arccmd arcs veloitems veloitem SUFFIX_OUTPUTS screen.txt)

# Abnormal ends: a refused orientation, and a budget term the file lacks.
# The run still exits with status 0; the screen and the listing end with the
# termination lines.
pk_e2e_test(NAME korvelin.refused_contour_orientation PROGRAM korvelin CASE kv_refused_orientation
            SUFFIX_OUTPUTS screen.txt korvelin.list)
pk_e2e_test(NAME korvelin.missing_budget_term PROGRAM korvelin CASE kv_missing_term
            SUFFIX_OUTPUTS screen.txt korvelin.list)
# A name-file entry on the screen unit is refused before its file is opened;
# the user's file stays as it was.
pk_e2e_test(NAME korvelin.refused_screen_unit PROGRAM korvelin CASE kv_refused_unit
            OUTPUTS mydata.txt SUFFIX_OUTPUTS screen.txt korvelin.list)
# A profile along a particle path from a PATHLINE file whose time-point ends
# carry negative times.
pk_e2e_test(NAME korvelin.path_profile_time_points PROGRAM korvelin CASE kv_path_profile_timepoints
            OUTPUTS arccmd arcs start last present final cum SUFFIX_OUTPUTS screen.txt)
# Zones of transport with a particle released after the reference time: it
# starts at its first record.
pk_e2e_test(NAME korvelin.zones_of_transport_late_release PROGRAM korvelin CASE kv_zot_late_release
            OUTPUTS arccmd comtimend timitems zotitems timatr zotatr
                    timpnts zotpnts zotarcs zotpoly
            SUFFIX_OUTPUTS screen.txt)
# A head file written for another grid than the DIS file's: the search reader
# names both grids and the run ends abnormally instead of loading the layers
# into the wrong cells.
pk_e2e_test(NAME korvelin.head_file_of_another_grid PROGRAM korvelin CASE kv_other_grid
            SETUP pk_write_model steady records saved
            SUFFIX_OUTPUTS screen.txt korvelin.list)
