#pragma once
// Text helpers of the tracker and its checked file opening.
//
// Texts are blank-padded: trailing blanks carry no meaning, so every helper
// here treats a text and the same text with blanks appended alike.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tracker {

// Position (1-based) of the last character that is not a blank; 0 for a text
// that is empty or all blank.
int chop(std::string_view text);

// Replaces, in place, every small letter a to z by its capital; every other
// character is left as it is.
void upcase(std::string& text);

// Reads n integers in free format from the text unit `in`, taking as many
// lines as needed; a line's values beyond the n-th are not read.  A word that
// is not an integer is reported to the listing unit `iout` by the word reader,
// which stops the run.  values must hold at least n elements.
void ureadi(std::span<std::int32_t> values, int n, int in, int iout);

// Sets the n1*n2*n3 first elements of the array to zero.
void zero(std::span<float> values, int n1, int n2, int n3);
void zero(std::span<std::int32_t> values, int n1, int n2, int n3);

// The checked open.  kind: 1 existing file, 2 new file, 3 scratch file, 4 an
// existing file rewritten from its start, or a new one.  A negative unit asks
// for an unformatted file and is made positive in the caller's variable.  In
// a keyboard run (batch 0) a missing file (kind 1) or a file that already
// exists (kind 2) is asked for again at the keyboard, never through the
// response file, and `name` becomes the name typed; a blank answer stops the
// run.  In a replay run (batch 1) the run stops there, with the message on the
// listing unit `iout` (when connected) and on the screen.  Returns only when
// the file is open; every failure stops the run (exit status 0).
void opnfil(int& unit, std::string& name, int kind, int iout, int batch);

}  // namespace tracker
