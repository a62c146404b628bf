#include "arrayio/search.hpp"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "arrayio/framing.hpp"
#include "arrayio/resultfiles.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"

namespace arrayio {

namespace {

using platform::units;

constexpr int not_found = -9999;
constexpr std::size_t text_width = 16;
constexpr std::size_t layer_header_bytes = 44;
constexpr std::size_t budget_header_bytes = 36;
constexpr std::size_t compact_header_bytes = 16;
// The search readers open their file on a unit of their own, the first free
// one from here on, so that they never disturb the program's units.
constexpr int first_private_unit = 9000;

std::string printf_text(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string printf_text(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string s(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(s.data(), s.size() + 1, fmt, args);
    va_end(args);
    return s;
}

// The readers' messages are stream text with embedded line breaks; complete
// lines go to the screen unit as they are finished.
class Screen {
public:
    Screen() = default;
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;
    ~Screen() {
        try {
            if (!pending_.empty()) units().write_line(platform::screen_unit, pending_);
        } catch (...) {
            // Nothing more can be told.
        }
    }

    void put(const std::string& text) {
        for (char c : text) {
            if (c == '\n') {
                units().write_line(platform::screen_unit, pending_);
                pending_.clear();
            } else {
                pending_.push_back(c);
            }
        }
    }

private:
    std::string pending_;
};

std::string name_up_to_blank(std::string_view name) {
    const std::size_t end = name.find(' ');
    return std::string(name.substr(0, end == std::string_view::npos ? name.size() : end));
}

std::string fitted_text(std::string_view s) {
    std::string out(s.substr(0, std::min(s.size(), text_width)));
    out.resize(text_width, ' ');
    return out;
}

std::int32_t i4_at(const std::byte* p) {
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

float r4_at(const std::byte* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

enum class Got { ok, end, error };

// The searched file, open on a private stream unit for the length of one
// search, in the framing its first bytes show.  With markers every record
// (a header, a block of values, a count, a list entry) must carry exactly
// the length that the layout gives it, with the same marker after it.
class SearchFile {
public:
    SearchFile() = default;
    SearchFile(const SearchFile&) = delete;
    SearchFile& operator=(const SearchFile&) = delete;
    ~SearchFile() {
        if (unit_ == 0) return;
        try {
            units().close(unit_);
        } catch (...) {
            // A failure path is already being reported.
        }
    }

    bool open(const std::string& name) {
        int unit = first_private_unit;
        while (units().is_connected(unit)) ++unit;
        platform::OpenRequest request;
        request.name = name;
        request.status = platform::Status::old_file;
        request.form = platform::Form::unformatted;
        request.access = platform::Access::stream;
        if (name.empty() || units().try_open(unit, request) != 0) return false;
        unit_ = unit;
        size_ = units().size(unit_);
        try {
            framing_ = detect_framing(unit_);
        } catch (const platform::IoError&) {
            return false;
        }
        return true;
    }

    // Bytes that the framing adds to each record.
    std::int64_t overhead() const { return framing_ == Framing::records ? 8 : 0; }

    // Closes the file; false when that fails.
    bool close() {
        const int unit = unit_;
        unit_ = 0;
        try {
            units().close(unit);
        } catch (const platform::IoError&) {
            return false;
        }
        return true;
    }

    std::int64_t size() const { return size_; }
    std::int64_t position() const { return units().tell(unit_); }
    std::int64_t remaining() const { return std::max<std::int64_t>(0, size_ - position()); }

    Got read(void* out, std::size_t n) {
        try {
            const std::size_t got =
                units().read_bytes(unit_, std::span<std::byte>(static_cast<std::byte*>(out), n));
            return got == n ? Got::ok : Got::end;
        } catch (const platform::IoError&) {
            return Got::error;
        }
    }

    Got read_i4(std::int32_t& v) {
        std::array<std::byte, 4> b;
        const Got g = read(b.data(), b.size());
        if (g == Got::ok) v = i4_at(b.data());
        return g;
    }

    // The next record of n bytes: in a raw stream the next n bytes.  The end
    // of the file before the record or inside it is Got::end; a marker that
    // does not give n, or a trailing marker that differs, is Got::error.
    Got read_record(void* out, std::size_t n) {
        if (framing_ == Framing::stream) return read(out, n);
        std::int32_t lead = 0;
        if (const Got g = read_i4(lead); g != Got::ok) return g;
        if (lead < 0 || static_cast<std::size_t>(lead) != n) return Got::error;
        if (const Got g = read(out, n); g != Got::ok) return g;
        return trailing_marker(lead);
    }

    Got read_record_i4(std::int32_t& v) {
        std::array<std::byte, 4> b;
        const Got g = read_record(b.data(), b.size());
        if (g == Got::ok) v = i4_at(b.data());
        return g;
    }

    // Passes over `count` records of `bytes` bytes each; Got::end (nothing
    // more to read) when the file holds fewer, Got::error on a marker that
    // does not fit the layout.
    Got skip_records(std::int64_t count, std::int64_t bytes) {
        if (count < 0 || bytes < 0) return Got::end;
        if (count == 0) return Got::ok;
        if (count > remaining() / (bytes + overhead() > 0 ? bytes + overhead() : 1)) return Got::end;
        if (framing_ == Framing::stream) return skip(count * bytes) ? Got::ok : Got::end;
        for (std::int64_t k = 0; k < count; ++k) {
            std::int32_t lead = 0;
            if (const Got g = read_i4(lead); g != Got::ok) return g;
            if (lead < 0 || lead != bytes) return Got::error;
            if (!skip(bytes)) return Got::end;
            if (const Got g = trailing_marker(lead); g != Got::ok) return g;
        }
        return Got::ok;
    }

private:
    Got trailing_marker(std::int32_t lead) {
        std::int32_t trail = 0;
        if (const Got g = read_i4(trail); g != Got::ok) return g;
        return trail == lead ? Got::ok : Got::error;
    }

    // Moves on by n bytes; false (and nothing moved) when fewer are left.
    bool skip(std::int64_t n) {
        if (n < 0 || n > remaining()) return false;
        try {
            units().seek(unit_, position() + n);
        } catch (const platform::IoError&) {
            return false;
        }
        return true;
    }

    int unit_ = 0;
    std::int64_t size_ = 0;
    Framing framing_ = Framing::stream;
};

// ncol x nrow x nlay with every factor checked; -1 when a factor is negative
// or the product is beyond any file this system writes (cell numbers are
// four-byte integers).
std::int64_t cell_count(std::int64_t ncol, std::int64_t nrow, std::int64_t nlay) {
    if (ncol < 0 || nrow < 0 || nlay < 0) return -1;
    const __int128 n = static_cast<__int128>(ncol) * nrow * nlay;
    if (n > std::numeric_limits<std::int32_t>::max()) return -1;
    return static_cast<std::int64_t>(n);
}

// The data of a matching record could not be loaded.
struct LoadFailure {
    const char* message;
};

constexpr const char* premature_end = "\nPremature end of file text";
constexpr const char* unreadable_array = "\nCould not read array";
constexpr const char* unreadable_list = "\nCould not read list information";
constexpr const char* no_memory = "\nCould not allocate sufficient memory space for array";
constexpr const char* unreadable_header = "\nCould not read header information";

// Reads a record of n reals into out; throws LoadFailure when the file ends
// or fails.
void load_reals(SearchFile& file, float* out, std::int64_t n) {
    if (n * 4 + file.overhead() > file.remaining()) throw LoadFailure{premature_end};
    const Got g = file.read_record(out, static_cast<std::size_t>(n) * 4);
    if (g == Got::end) throw LoadFailure{premature_end};
    if (g == Got::error) throw LoadFailure{unreadable_array};
}

// Sought period and step against a header: true when the header lies after
// them, which ends the scan.
bool is_later(int kper_h, int kstp_h, int kper, int kstp) {
    return kper_h > kper || (kper_h >= kper && kstp_h > kstp);
}

// The start of a search: the console announcement and the open of the
// file; false after the open failure's lines and `termination`.
bool start_search(Screen& screen, SearchFile& file, const std::string& name, const std::string& sought, int kper,
                  int kstp, const char* termination) {
    screen.put(printf_text("\n     ..Searching file %s for text string !%s! \n  at time step %d in stress period %d",
                           name.c_str(), sought.c_str(), kstp, kper));
    if (!file.open(name)) {
        screen.put(printf_text("\nCan not open data file %s for reading\n", name.c_str()));
        screen.put(termination);
        return false;
    }
    return true;
}

// Closes the searched file; false after the failure's lines and
// `termination`.
bool close_searched(Screen& screen, SearchFile& file, const std::string& name, const char* termination) {
    if (file.close()) return true;
    screen.put(printf_text("\nUnable to close file %s\n", name.c_str()));
    screen.put(termination);
    return false;
}

// The line of a matching header that names a grid other than the model's.
std::string other_grid_layer(int ncol, int nrow, const SearchGrid& grid) {
    return printf_text("\nHeader information names another grid: NCOL %d, NROW %d in the file;"
                       " NCOL %d, NROW %d in the model",
                       ncol, nrow, grid.ncol, grid.nrow);
}

std::string other_grid_term(int ncol, int nrow, std::int64_t nlay, const SearchGrid& grid) {
    return printf_text("\nHeader information names another grid: NCOL %d, NROW %d, NLAY %lld in the file;"
                       " NCOL %d, NROW %d, NLAY %d in the model",
                       ncol, nrow, static_cast<long long>(nlay), grid.ncol, grid.nrow, grid.nlay);
}

// A layer-array record of the model's columns and rows.  Its layer number
// is judged by the caller through layers found.
bool fits_grid(const SearchGrid* grid, int ncol, int nrow) {
    return grid == nullptr || (ncol == grid->ncol && nrow == grid->nrow);
}

void search_layers(std::string_view file_name, std::string_view text, int kper, int kstp,
                   std::span<float> values, int& layers_found, const SearchGrid* grid) {
    static const char* const termination = "\nAbnormal Termination of Ulasav_Subroutine\n";
    Screen screen;
    const std::string name = name_up_to_blank(file_name);
    const std::string sought = fitted_text(text);

    layers_found = not_found;
    SearchFile file;
    if (!start_search(screen, file, name, sought, kper, kstp, termination)) return;
    const std::int64_t s = file.size();

    int last_layer = 0;
    std::size_t filled = 0;  // values loaded so far
    for (;;) {
        std::array<std::byte, layer_header_bytes> h;
        const Got g = file.read_record(h.data(), h.size());
        if (g == Got::end) break;
        if (g == Got::error) {
            screen.put(unreadable_header);
            screen.put(termination);
            return;
        }
        const int kstp_h = i4_at(&h[0]);
        const int kper_h = i4_at(&h[4]);
        const std::string text_h(reinterpret_cast<const char*>(&h[16]), text_width);
        const int ncol = i4_at(&h[32]);
        const int nrow = i4_at(&h[36]);
        const int layer = i4_at(&h[40]);
        const std::int64_t count = cell_count(ncol, nrow, 1);
        if (count < 0) {
            // Sizes that no file can hold: going on would misread everything
            // after this header.
            screen.put(unreadable_header);
            screen.put(termination);
            return;
        }
        if (is_later(kper_h, kstp_h, kper, kstp)) break;

        if (text_h == sought && kper_h == kper && kstp_h == kstp) {
            if (!fits_grid(grid, ncol, nrow)) {
                // Its values would land in the wrong cells.
                layers_found = not_found;
                screen.put(other_grid_layer(ncol, nrow, *grid));
                screen.put(termination);
                return;
            }
            layers_found = layer;
            last_layer = layer;
            try {
                if (static_cast<std::size_t>(count) > values.size() - filled) throw LoadFailure{unreadable_array};
                load_reals(file, values.data() + filled, count);
            } catch (const LoadFailure& f) {
                // The caller must not take a partly loaded array as complete.
                layers_found = not_found;
                screen.put(f.message);
                screen.put(termination);
                return;
            }
            filled += static_cast<std::size_t>(count);
        } else if (const Got skipped = file.skip_records(1, count * 4); skipped == Got::end) {
            break;  // the data run past the end of the file
        } else if (skipped == Got::error) {
            layers_found = not_found;
            screen.put(unreadable_array);
            screen.put(termination);
            return;
        }
        if (file.position() >= s - 1) break;
    }

    if (!close_searched(screen, file, name, termination)) return;
    if (last_layer > 0) {
        screen.put(printf_text("\n\nFound data for %s in file %s for %d layers\n", sought.c_str(), name.c_str(),
                               last_layer));
        layers_found = last_layer;
    } else {
        screen.put(printf_text("\n\nUnable to find data for %s in file %s\n", sought.c_str(), name.c_str()));
        screen.put(termination);
        layers_found = not_found;
    }
}

// Outcome of loading or skipping one budget term.
enum class Term { done, go_on, end_scan };

struct BudgetHeader {
    int kstp = 0, kper = 0;
    std::string text;
    int ncol = 0, nrow = 0;
    std::int64_t nlay = 0;  // number of layers (absolute value)
    int type = 1;
};

// Reads the list of a type 2 term into values (the header grid is checked
// against values by the caller).
Term load_list(SearchFile& file, Screen& screen, const BudgetHeader& b, std::span<float> values) {
    std::int32_t n = 0;
    if (file.read_record_i4(n) != Got::ok) throw LoadFailure{unreadable_list};
    screen.put(printf_text("\nFile format set to %d", 2));
    screen.put(printf_text("\nNumber in list is %d", n));
    if (n < 1) return Term::go_on;
    if (static_cast<std::int64_t>(n) * (8 + file.overhead()) > file.remaining()) throw LoadFailure{unreadable_list};
    const std::int64_t cells = cell_count(b.ncol, b.nrow, b.nlay);
    screen.put(printf_text("\n%10s %10s %10s %15s", "Layer", "Row", "Column", "Value"));
    for (std::int32_t e = 0; e < n; ++e) {
        std::array<std::byte, 8> entry;
        if (file.read_record(entry.data(), entry.size()) != Got::ok) throw LoadFailure{unreadable_list};
        const int cell = i4_at(&entry[0]);
        const float value = r4_at(&entry[4]);
        if (cell < 1 || cell > cells) throw LoadFailure{unreadable_list};
        int row = 0, col = 0, lay = 0;
        nd2ijk(cell, row, col, lay, b.nrow, b.ncol);
        screen.put(printf_text("\n%10d %10d %10d %15f", lay, row, col, static_cast<double>(value)));
        values[static_cast<std::size_t>(cell - 1)] = value;
    }
    return Term::done;
}

// Reads the layer numbers and values of a type 3 term and places each value
// in the layer its cell names.
void load_layer_values(SearchFile& file, const BudgetHeader& b, std::span<float> values) {
    const std::int64_t nrc = cell_count(b.ncol, b.nrow, 1);
    if (nrc * 8 + 2 * file.overhead() > file.remaining()) throw LoadFailure{premature_end};
    std::vector<std::int32_t> layers;
    std::vector<float> buffer;
    try {
        layers.resize(static_cast<std::size_t>(nrc));
        buffer.resize(static_cast<std::size_t>(nrc));
    } catch (const std::bad_alloc&) {
        throw LoadFailure{no_memory};
    }
    const Got g = file.read_record(layers.data(), static_cast<std::size_t>(nrc) * 4);
    if (g != Got::ok) throw LoadFailure{g == Got::end ? premature_end : unreadable_array};
    load_reals(file, buffer.data(), nrc);
    for (std::int32_t lay : layers)
        if (lay < 1 || lay > b.nlay) throw LoadFailure{unreadable_array};
    for (std::int64_t c = 0; c < nrc; ++c)
        values[static_cast<std::size_t>((layers[static_cast<std::size_t>(c)] - 1) * nrc + c)] =
            buffer[static_cast<std::size_t>(c)];
}

// The value count and names of a type 5 term, loaded or skipped alike.
std::int32_t read_auxiliaries(SearchFile& file, Screen& screen) {
    std::int32_t m = 0;
    if (file.read_record_i4(m) != Got::ok) throw LoadFailure{unreadable_list};
    screen.put(printf_text("\nNumber of auxiliaries is %d", m));
    if (m < 1 || static_cast<std::int64_t>(m - 1) * 16 > file.remaining()) throw LoadFailure{unreadable_list};
    std::string names;
    try {
        names.resize(static_cast<std::size_t>(m - 1) * 16);
    } catch (const std::bad_alloc&) {
        throw LoadFailure{no_memory};
    }
    // With markers the names are one record, and there is none without
    // names.
    if (m > 1 && file.read_record(names.data(), names.size()) != Got::ok) throw LoadFailure{unreadable_list};
    screen.put("\nAuxiliary name is " + names);
    return m;
}

Term load_aux_list(SearchFile& file, Screen& screen, const BudgetHeader& b, std::span<float> values) {
    screen.put("\nList with auxiliary values");
    const std::int32_t m = read_auxiliaries(file, screen);
    std::int32_t n = 0;
    if (file.read_record_i4(n) != Got::ok) throw LoadFailure{unreadable_list};
    screen.put(printf_text("\nNumber in list is %d", n));
    if (n < 1) return Term::go_on;
    const std::int64_t entry_bytes = 4 + 4 * static_cast<std::int64_t>(m);
    if (n > file.remaining() / (entry_bytes + file.overhead())) throw LoadFailure{unreadable_list};
    std::vector<std::byte> entry;
    std::vector<float> entry_values;
    try {
        entry.resize(static_cast<std::size_t>(entry_bytes));
        entry_values.resize(static_cast<std::size_t>(m));
    } catch (const std::bad_alloc&) {
        throw LoadFailure{no_memory};
    }
    const std::int64_t cells = cell_count(b.ncol, b.nrow, b.nlay);
    screen.put(printf_text("\n%10s %10s %10s %10s %15s", "Layer", "Row", "Column", "Loc", "Value"));
    for (std::int32_t e = 0; e < n; ++e) {
        if (file.read_record(entry.data(), entry.size()) != Got::ok) throw LoadFailure{unreadable_list};
        const std::int32_t cell = i4_at(entry.data());
        std::memcpy(entry_values.data(), entry.data() + 4, entry_values.size() * 4);
        if (cell < 1 || cell > cells) throw LoadFailure{unreadable_list};
        int row = 0, col = 0, lay = 0;
        nd2ijk(cell, row, col, lay, b.nrow, b.ncol);
        values[static_cast<std::size_t>(cell - 1)] = entry_values[0];
        std::string line = printf_text("\n%10d %10d %10d %10d", lay, row, col, cell - 1);
        for (float v : entry_values) line += printf_text(" %15.3f", static_cast<double>(v));
        screen.put(line);
    }
    return Term::done;
}

Term load_term(SearchFile& file, Screen& screen, const BudgetHeader& b, std::span<float> values) {
    const std::int64_t cells = cell_count(b.ncol, b.nrow, b.nlay);
    if (cells < 0 || static_cast<std::size_t>(cells) > values.size()) throw LoadFailure{unreadable_array};
    const std::int64_t nrc = cell_count(b.ncol, b.nrow, 1);
    switch (b.type) {
    case 1: load_reals(file, values.data(), cells); return Term::done;
    case 2: return load_list(file, screen, b, values);
    case 3: load_layer_values(file, b, values); return Term::done;
    case 4: load_reals(file, values.data(), nrc); return Term::done;
    default: return load_aux_list(file, screen, b, values);
    }
}

// Passes over the data of a term that is not wanted.  A list whose length
// cannot be read is a failure; data that run past the end of the file end
// the scan.
Term skip_term(SearchFile& file, Screen& screen, const BudgetHeader& b) {
    const std::int64_t nrc = cell_count(b.ncol, b.nrow, 1);
    // Records to pass over: how many, of how many bytes, and the message of
    // a marker that does not fit.
    std::int64_t count = 1;
    std::int64_t bytes = 0;
    const char* bad_marker = unreadable_array;
    switch (b.type) {
    case 1: bytes = nrc * b.nlay * 4; break;
    case 3: count = 2; bytes = nrc * 4; break;
    case 4: bytes = nrc * 4; break;
    case 2: {
        std::int32_t n = 0;
        if (file.read_record_i4(n) != Got::ok) throw LoadFailure{unreadable_list};
        if (n < 1) return Term::go_on;
        count = n;
        bytes = 8;
        bad_marker = unreadable_list;
        break;
    }
    default: {
        const std::int32_t m = read_auxiliaries(file, screen);
        std::int32_t n = 0;
        if (file.read_record_i4(n) != Got::ok) throw LoadFailure{unreadable_list};
        screen.put(printf_text("\nNumber in list is %d", n));
        if (n < 1) return Term::go_on;
        count = n;
        bytes = 4 + 4 * static_cast<std::int64_t>(m);
        bad_marker = unreadable_list;
        break;
    }
    }
    const Got g = file.skip_records(count, bytes);
    if (g == Got::error) throw LoadFailure{bad_marker};
    return g == Got::ok ? Term::go_on : Term::end_scan;
}

// A budget term of the model's columns and rows and of no more layers than
// the model's.
bool fits_grid(const SearchGrid* grid, const BudgetHeader& b) {
    return grid == nullptr || (b.ncol == grid->ncol && b.nrow == grid->nrow && b.nlay <= grid->nlay);
}

void search_budget(std::string_view file_name, std::string_view text, int kper, int kstp,
                   std::span<float> values, int& layers_found, const SearchGrid* grid) {
    static const char* const termination = "\nAbnormal Termination of Ubudsv_Subroutine\n";
    Screen screen;
    const std::string name = name_up_to_blank(file_name);
    const std::string sought = fitted_text(text);

    layers_found = not_found;
    SearchFile file;
    if (!start_search(screen, file, name, sought, kper, kstp, termination)) return;
    const std::int64_t s = file.size();

    bool found = false;
    std::int64_t last_nlay = 0;
    for (;;) {
        std::array<std::byte, budget_header_bytes> h;
        Got g = file.read_record(h.data(), h.size());
        if (g == Got::end) break;
        if (g == Got::error) {
            screen.put(unreadable_header);
            screen.put(termination);
            return;
        }
        BudgetHeader b;
        b.kstp = i4_at(&h[0]);
        b.kper = i4_at(&h[4]);
        b.text.assign(reinterpret_cast<const char*>(&h[8]), text_width);
        b.ncol = i4_at(&h[24]);
        b.nrow = i4_at(&h[28]);
        const std::int32_t nlay_stored = i4_at(&h[32]);
        screen.put(printf_text("\n\nHeader information for %s with layer set to %d", b.text.c_str(), nlay_stored));
        b.nlay = nlay_stored;
        if (nlay_stored < 0) {
            b.nlay = -static_cast<std::int64_t>(nlay_stored);
            std::array<std::byte, compact_header_bytes> c;
            g = file.read_record(c.data(), c.size());
            if (g == Got::end) break;
            if (g == Got::error) {
                screen.put(unreadable_header);
                screen.put(termination);
                return;
            }
            b.type = i4_at(&c[0]);
            screen.put(printf_text("\nFile format set to %d", b.type));
            screen.put(printf_text("\nSimulation time: %f", static_cast<double>(r4_at(&c[8]))));
            screen.put(printf_text("\nTotal time: %f", static_cast<double>(r4_at(&c[12]))));
        }
        if (cell_count(b.ncol, b.nrow, b.nlay) < 0 || b.type < 1 || b.type > 5) {
            // Sizes or a record type that no budget file holds: whatever
            // follows cannot be found, so the search ends here.
            screen.put(unreadable_header);
            screen.put(termination);
            return;
        }
        last_nlay = b.nlay;
        if (is_later(b.kper, b.kstp, kper, kstp)) break;
        screen.put(printf_text("\n %s \n", b.text.c_str()));

        Term t = Term::go_on;
        if (b.text == sought && b.kper == kper && b.kstp == kstp) {
            if (!fits_grid(grid, b)) {
                // Its values would land in the wrong cells.
                layers_found = not_found;
                screen.put(other_grid_term(b.ncol, b.nrow, b.nlay, *grid));
                screen.put(termination);
                return;
            }
            layers_found = static_cast<int>(b.nlay);
            found = true;
            try {
                t = load_term(file, screen, b, values);
            } catch (const LoadFailure& f) {
                // The caller must not take a partly loaded term as complete.
                layers_found = not_found;
                screen.put(f.message);
                screen.put(termination);
                return;
            }
            if (t == Term::done) {
                screen.put("\n");
                break;
            }
        } else {
            try {
                t = skip_term(file, screen, b);
            } catch (const LoadFailure& f) {
                screen.put(f.message);
                screen.put(termination);
                return;
            }
            if (t == Term::end_scan) break;
        }
        if (file.position() >= s - 1) break;
    }

    if (!close_searched(screen, file, name, termination)) return;
    if (found) {
        screen.put(printf_text("\n\n     ..Found data for %s in file %s for %d layers\n", sought.c_str(),
                               name.c_str(), static_cast<int>(last_nlay)));
        layers_found = static_cast<int>(last_nlay);
    } else {
        screen.put(printf_text("\n\n     ..Unable to find data for %s in file %s\n", sought.c_str(), name.c_str()));
        screen.put(termination);
        layers_found = not_found;
    }
}

}  // namespace

void read_ulasav(std::string_view file_name, std::string_view text, int kper, int kstp,
                 std::span<float> values, int& layers_found, const SearchGrid& grid) {
    search_layers(file_name, text, kper, kstp, values, layers_found, &grid);
}

void read_ubudsv(std::string_view file_name, std::string_view text, int kper, int kstp,
                 std::span<float> values, int& layers_found, const SearchGrid& grid) {
    search_budget(file_name, text, kper, kstp, values, layers_found, &grid);
}

void read_ulasav(std::string_view file_name, std::string_view text, int kper, int kstp,
                 std::span<float> values, int& layers_found) {
    search_layers(file_name, text, kper, kstp, values, layers_found, nullptr);
}

void read_ubudsv(std::string_view file_name, std::string_view text, int kper, int kstp,
                 std::span<float> values, int& layers_found) {
    search_budget(file_name, text, kper, kstp, values, layers_found, nullptr);
}

}  // namespace arrayio
