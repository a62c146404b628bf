// Every grid, cross-section and contour operation now has its own source
// file; nothing is left to stand in for here.
