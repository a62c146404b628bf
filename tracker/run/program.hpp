#pragma once
// The body of the `peltrak` program: start-up, then the tracking run.

namespace tracker {

// Returns the exit status; every stop of the run is a platform::RunStop.
int peltrak_program(int argc, char** argv);

}  // namespace tracker
