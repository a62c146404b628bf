#pragma once
// The two framings of the flow model's binary result files, and the one
// place that tells them apart.
//
// The same records come either between four-byte length markers or as a raw
// byte stream, depending on how the flow model was built.  Which one a file
// has is decided once, when it is opened for reading, from its first bytes:
// it has markers when its first four bytes, read as a length L with
// 0 < L <= (file size - 8), appear again at byte 4 + L; otherwise it is a
// raw stream.  The answer is kept with the unit: a file with markers is
// connected for sequential unformatted access, a raw stream for stream
// access, so that reading a record (platform::UnitTable::read_record) takes
// the next record, or exactly the bytes asked for, without the reader having
// to know which.
//
// Only the files the flow model writes go through here; each program's own
// binary files keep the one form they have.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace arrayio {

enum class Framing {
    records,  // every record between four-byte length markers
    stream,   // the same bytes one after another
};

// The framing rule on a file's first four bytes, the four bytes at offset
// 4 + L (empty when the file has none there) and the file size.
Framing framing_from(std::span<const std::byte> first, std::span<const std::byte> again, std::int64_t size);

// Decides the framing of the file connected to `unit` for stream access,
// from its first bytes; the unit is left at the start of the file.
Framing detect_framing(int unit);

// Connects the existing binary result file `name` to `unit` for reading, in
// the framing its first bytes show.  Returns 0, or the unit table's non-zero
// status with its message in platform::units().last_error().
int open_result_file(int unit, const std::string& name);

// Connects the file that `unit` is connected to (unformatted, by a caller's
// own open with its own messages) again, in the framing its first bytes
// show, at its start.  Failures are input-layer reports.
void use_detected_framing(int unit);

// The framing in which `unit` is connected.
Framing framing_of(int unit);

// Passes over the header record of a result file: with markers one record,
// whatever its length; in a raw stream exactly `stream_bytes` bytes.  An end
// of file or a damaged record is an input-layer report.
void skip_header_record(int unit, std::size_t stream_bytes);

}  // namespace arrayio
