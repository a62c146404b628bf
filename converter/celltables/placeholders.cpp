// Every operation of the cell-value tables and velocity vectors now has its
// own definition; nothing is left to stand in for.
