#!/bin/sh
# Rebuilds the reference tables in ../data from the case lists in this
# folder with gfortran.  The tests only read the tables; they do not need
# gfortran.
set -e
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
gfortran -O0 -o "$work/table" "$here/table.f90"
"$work/table" "$here/cases.txt" > "$here/../data/gfortran_table.txt"
"$work/table" "$here/input_cases.txt" in > "$here/../data/gfortran_input_table.txt"
echo "tables written to $here/../data"
