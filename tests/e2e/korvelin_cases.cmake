# End-to-end cases of the converter: korvelin runs on a small model and the
# particle files of a tracker run, and its GIS files are compared.
