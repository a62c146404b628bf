/*
 * Keeps a table of numbered units, each a C stream on a file, and moves text lines, length-marked
 * records, numbered fixed-length records or plain bytes through them. try_open fills a Unit and
 * enters it in the table; a transfer looks it up, checks its form and access, prepares the stream
 * for the direction and then moves the data, keeping the tracked offset and size in step. A
 * sequential write only marks the unit as written, and the next read, rewind, backspace or close
 * cuts the file there. Units 5 and 6 without a file fall back to keyboard and screen.
 */
#include "platform/units.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>
#include <unordered_map>

#include "platform/stop.hpp"

namespace platform {

namespace {

// What the stream did last: C streams need a positioning call between
// reading and writing.
enum class LastOp { none, read, write };

// Serves both as the stream buffer of each unit and as the longest distance that skip reads over
// instead of seeking.
constexpr std::size_t io_buffer_size = 1 << 16;

// Names arrive as blank-padded texts; trailing blanks are not part of them.
std::string trim_name(const std::string& name) {
    // Leading blanks stay. For "run.out  " the last non-blank is at index 6, so 7 characters are
    // kept; a name of blanks only becomes empty, which try_open refuses.
    std::size_t end = name.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : name.substr(0, end + 1);
}

std::string system_error_text(int err) { return std::strerror(err); }

// One connected file. The destructor does not close the stream; close_unit does that, so a Unit
// with an open stream must leave the table through close_unit.
struct Unit {
    int number = 0;
    std::string name;  // as given by the caller (generated for a scratch file)
    std::string path;  // what to delete on close_and_delete
    std::FILE* f = nullptr;
    Form form = Form::formatted;
    Access access = Access::sequential;
    std::int64_t record_length = 0;
    bool scratch = false;
    // Device and inode identify the file however its name is spelled, which lets connected_to find
    // a file that is already open on another unit.
    dev_t dev = 0;
    ino_t ino = 0;

    // Counted here and not asked of the stream, so whatever moves data must also advance it; cuts,
    // seeks and record checks all rely on it.
    std::int64_t pos = 0;   // current byte offset
    std::int64_t size = 0;  // file size, kept up to date by our own writes
    LastOp last = LastOp::none;
    bool written = false;   // a sequential write happened: the file ends at pos
    bool at_eof = false;    // the last read met the end of the file

    // Allocated and enlarged by getline, hence released with std::free, and reused from line to
    // line.
    char* line_buffer = nullptr;
    std::size_t line_capacity = 0;
    // Lent to the stream by setvbuf, so it must neither be resized nor freed before fclose.
    std::vector<char> io_buffer;

    ~Unit() { std::free(line_buffer); }

    // Records framed as sequential records (lines or length-marked records).
    // Direct access without a record length is read and written record by
    // record in the same way.
    bool sequential() const {
        return access == Access::sequential || (access == Access::direct && record_length <= 0);
    }
    bool direct() const { return access == Access::direct && record_length > 0; }
    bool stream() const { return access == Access::stream; }

    std::string label() const { return "unit " + std::to_string(number) + " (" + name + ")"; }
};

}  // namespace

struct UnitTable::Impl {
    // Held by pointer, so that close_unit can take a unit out of the table and still work on it.
    std::unordered_map<int, std::unique_ptr<Unit>> units;
    // Text of the last failed try_open; each new try_open clears it first.
    std::string error;
    // A null keyboard or screen stands for std::cin or std::cout. Attached streams are not owned
    // and must outlive their use here.
    std::istream* keyboard = nullptr;
    std::ostream* screen = nullptr;
    int open_close_unit = 91;
    bool stop_reasons_on_screen = false;

    std::istream& kbd() { return keyboard ? *keyboard : std::cin; }
    std::ostream& scr() { return screen ? *screen : std::cout; }

    // The unit used last is remembered: listings and arrays go line after
    // line to one unit.
    mutable Unit* recent = nullptr;

    // Returns null for a number without a file, also for 5 and 6. Since the shortcut trusts
    // recent, whatever removes a unit must reset it.
    Unit* find(int unit) const {
        if (recent && recent->number == unit) return recent;
        auto it = units.find(unit);
        if (it == units.end()) return nullptr;
        recent = it->second.get();
        return recent;
    }

    // Looks at the number only. A file may be open on 5 or 6 and then takes precedence, so the
    // line transfers call find before they turn to the console.
    static bool console(int unit) { return unit == keyboard_unit || unit == screen_unit; }

    static std::string console_label(int unit) {
        return unit == keyboard_unit ? "unit 5 (keyboard)" : "unit 6 (screen)";
    }

    // For operations that need a file: io_error does not return, so the reference always names a
    // connected unit.
    Unit& file_unit(int unit) {
        Unit* u = find(unit);
        if (!u) {
            if (console(unit))
                io_error("no file operation possible on " + console_label(unit));
            io_error("unit " + std::to_string(unit) + " is not connected");
        }
        return *u;
    }

    // ---- low-level positioning and the end-of-file rule ----

    [[noreturn]] static void fail(const Unit& u, const std::string& what, int err) {
        // The error number comes in as an argument because the string building here could change
        // errno.
        io_error(what + " " + u.label() + ": " + system_error_text(err));
    }

    // Skipped unless the last operation was a write, as fflush is not defined by C for a stream
    // last used for input.
    static void flush(Unit& u) {
        if (u.last == LastOp::write && std::fflush(u.f) != 0) fail(u, "cannot write", errno);
    }

    // After a sequential write the record written is the last of the file.
    static void cut_tail(Unit& u) {
        if (!u.written) return;
        // Cleared before the steps that can throw, so a failed cut is not tried again when the
        // unit is closed.
        u.written = false;
        // ftruncate works on the descriptor, so bytes still held in the stream buffer have to
        // reach the file before it is cut.
        flush(u);
        // Example: a file of three 10-byte lines is rewound and one 10-byte line is written. pos
        // is 10 and size 30, so the file is cut to 10 bytes and the two old lines are gone.
        if (u.pos < u.size) {
            if (::ftruncate(::fileno(u.f), static_cast<off_t>(u.pos)) != 0)
                fail(u, "cannot truncate", errno);
            u.size = u.pos;
        }
    }

    // The seek also clears the stream's own end-of-file mark and permits either direction next,
    // hence LastOp::none. at_eof is left to the caller.
    static void seek_to(Unit& u, std::int64_t offset) {
        if (::fseeko(u.f, static_cast<off_t>(offset), SEEK_SET) != 0) fail(u, "cannot position", errno);
        u.pos = offset;
        u.last = LastOp::none;
    }

    // Positions a direct-access unit for a read or a write at offset; the
    // next record in the same direction needs no seek.
    static void position(Unit& u, std::int64_t offset, LastOp op) {
        // With records of 80 bytes, reading record 1 in full leaves pos at 80, which is where
        // record 2 starts, so no seek is made. A partly read record or a change of direction
        // forces one.
        if (u.pos != offset || (u.last != op && u.last != LastOp::none)) {
            // Flushing separately lets a failed write be reported as such and not as a positioning
            // error.
            flush(u);
            seek_to(u, offset);
        }
        u.last = op;
    }

    static void prepare_read(Unit& u) {
        // Has to come before the read: after a sequential write the reader must meet the end of
        // the file, not old records behind the new one.
        cut_tail(u);
        // cut_tail leaves last at write, so this seek supplies the positioning call that C demands
        // between output and input.
        if (u.last == LastOp::write) seek_to(u, u.pos);
        u.last = LastOp::read;
    }

    static void prepare_write(Unit& u) {
        if (u.last == LastOp::read || u.at_eof) seek_to(u, u.pos);
        u.at_eof = false;
        u.last = LastOp::write;
    }

    // The caller must have set the direction through prepare_write or position. The unlocked call
    // takes no stream lock, so a unit must not be used by two threads at once.
    static void put(Unit& u, const void* data, std::size_t n) {
        if (n == 0) return;
        if (::fwrite_unlocked(data, 1, n, u.f) != n) fail(u, "cannot write", errno);
        u.pos += static_cast<std::int64_t>(n);
        // Overwriting inside the file leaves size alone; only bytes past the old end enlarge it.
        if (u.pos > u.size) u.size = u.pos;
    }

    static void put_newline(Unit& u) {
        if (::putc_unlocked('\n', u.f) == EOF) fail(u, "cannot write", errno);
        ++u.pos;
        if (u.pos > u.size) u.size = u.pos;
    }

    static void after_write(Unit& u) {
        // Direct and stream units may write in the middle of a file and keep what follows, so they
        // are not marked for cutting.
        if (u.sequential()) u.written = true;
    }

    // Reads up to n bytes; returns how many were read.
    static std::size_t get(Unit& u, void* data, std::size_t n) {
        if (n == 0) return 0;
        std::size_t got = ::fread_unlocked(data, 1, n, u.f);
        // A short count without a stream error means the end of the file; each caller decides
        // whether that is a normal end or a damaged record.
        if (got < n && std::ferror(u.f)) fail(u, "cannot read", errno);
        u.pos += static_cast<std::int64_t>(got);
        return got;
    }

    // Passes over n bytes of a record.  A short distance is read and
    // dropped from the buffer, since a seek costs a system call each time.
    static void skip(Unit& u, std::int64_t n) {
        // Seeking beyond the end of a file does not fail, so n must already be checked against the
        // bytes left, as read_leading_marker does.
        if (n > static_cast<std::int64_t>(io_buffer_size)) {
            seek_to(u, u.pos + n);
        } else {
            char sink[4096];
            while (n > 0) {
                // 10000 bytes, for example, are dropped in pieces of 4096, 4096 and 1808.
                const std::size_t k = n < static_cast<std::int64_t>(sizeof sink) ? static_cast<std::size_t>(n) : sizeof sink;
                if (get(u, sink, k) < k) corrupt(u, u.pos, "record cut short by the end of the file");
                n -= static_cast<std::int64_t>(k);
            }
        }
        // seek_to has set last to none, but the unit is still in the middle of a read: the
        // trailing marker comes next.
        u.last = LastOp::read;
    }

    [[noreturn]] static void eof(Unit& u) {
        // Set before the throw, because backspace treats a unit that met the end differently.
        u.at_eof = true;
        end_of_file("end of file on " + u.label());
    }

    // ---- length-marked records ----

    [[noreturn]] static void corrupt(const Unit& u, std::int64_t at, const std::string& why) {
        io_error("corrupt record on " + u.label() + " at byte " + std::to_string(at) + ": " + why);
    }

    // Returns quietly when the unit fits and throws otherwise. what completes the sentence "cannot
    // ... unit 12 (name)", so it is a verb phrase such as "read a line from".
    static void need(const Unit& u, Form form, bool want_sequential, const char* what) {
        if (u.form != form)
            io_error(std::string("cannot ") + what + " " + u.label() + ": it is connected " +
                     (u.form == Form::formatted ? "formatted" : "unformatted"));
        if (want_sequential && !u.sequential())
            io_error(std::string("cannot ") + what + " " + u.label() + ": it is connected for " +
                     (u.stream() ? "stream" : "direct") + " access");
    }

    // Reads the leading marker of the next record and checks its length
    // against what is left of the file.  Returns -1 at the end of the file.
    static std::int64_t read_leading_marker(Unit& u) {
        // A record is a 4-byte length in the machine's byte order, the data, and the same length
        // again; 80 bytes of data take 88 in the file. prepare_read goes first since it may cut
        // the file and change size.
        prepare_read(u);
        const std::int64_t start = u.pos;
        unsigned char m[4];
        std::size_t got = get(u, m, 4);
        if (got == 0) return -1;
        if (got < 4) corrupt(u, start, "incomplete length marker at the end of the file");
        std::int32_t n;
        std::memcpy(&n, m, 4);
        if (n < 0) corrupt(u, start, "negative record length " + std::to_string(n));
        // The data and the 4-byte trailing marker must both fit. In a 100-byte file with the
        // marker at 0, pos is now 4 and 96 bytes are left, so n may be at most 92. Widening to 64
        // bits keeps n + 4 from overflowing.
        if (static_cast<std::int64_t>(n) + 4 > u.size - u.pos)
            corrupt(u, start, "record length " + std::to_string(n) + " runs past the end of the file");
        return n;
    }

    // Expects the unit to stand right behind the n data bytes; start is used only to name the
    // record in the message.
    static void check_trailing_marker(Unit& u, std::int64_t start, std::int64_t n) {
        unsigned char m[4];
        if (get(u, m, 4) < 4) corrupt(u, start, "missing trailing length marker");
        std::int32_t t;
        std::memcpy(&t, m, 4);
        if (t != n)
            corrupt(u, start, "trailing length marker " + std::to_string(t) +
                                  " does not match the leading marker " + std::to_string(n));
    }

    // Reads the next record into out; false at the end of the file.
    bool read_record(int unit, std::span<std::byte> out) {
        Unit& u = file_unit(unit);
        if (u.form != Form::unformatted) need(u, Form::unformatted, false, "read a record from");
        // Stream access has no markers, so the request itself sets the length.
        if (u.stream()) {
            prepare_read(u);
            std::size_t got = get(u, out.data(), out.size());
            // An empty request succeeds even at the end of the file. Nothing read is the end; a
            // part only is an error.
            if (got == out.size()) return true;
            if (got == 0 && !out.empty()) {
                u.at_eof = true;
                return false;
            }
            io_error("record too short on " + u.label() + ": " + std::to_string(got) +
                     " bytes left, " + std::to_string(out.size()) + " requested");
        }
        need(u, Form::unformatted, true, "read a record from");
        const std::int64_t start = u.pos;
        std::int64_t n = read_leading_marker(u);
        if (n < 0) {
            u.at_eof = true;
            return false;
        }
        const std::int64_t want = static_cast<std::int64_t>(out.size());
        // Asking for less than the record holds is allowed: of a 100-byte record with 40
        // requested, 40 are read and 60 passed over.
        const std::int64_t take = want < n ? want : n;
        if (get(u, out.data(), static_cast<std::size_t>(take)) < static_cast<std::size_t>(take))
            corrupt(u, start, "record cut short by the end of the file");
        skip(u, n - take);
        check_trailing_marker(u, start, n);
        // Tested only after the whole record is consumed, so when this throws, out holds the n
        // bytes there were and the unit stands at the next record.
        if (n < want)
            io_error("record too short on " + u.label() + ": " + std::to_string(n) + " bytes, " +
                     std::to_string(want) + " requested");
        return true;
    }

    // ---- console ----

    bool read_keyboard(std::string& line) {
        // A prompt written without a newline must be visible before the program waits for input.
        scr().flush();
        std::istream& in = kbd();
        // A last line without a newline still counts as a line; false comes only when nothing
        // could be read.
        if (!std::getline(in, line)) {
            line.clear();
            return false;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
    }

    // ---- closing ----

    // Closes and forgets a unit; returns the error text of a failure ("" if none).
    std::string close_unit(int unit, bool remove_file) {
        auto it = units.find(unit);
        if (it == units.end()) return "";
        // The unit leaves the table before anything can fail, so its number is free again even
        // when closing reports a problem.
        std::unique_ptr<Unit> u = std::move(it->second);
        units.erase(it);
        if (recent == u.get()) recent = nullptr;
        std::string problem;
        try {
            cut_tail(*u);
        } catch (const IoError& e) {
            // The error is kept and closing goes on, as the stream has to be released in any case.
            // Later failures do not replace the first one.
            problem = e.what();
        }
        // fclose writes out what is still buffered, so a full disk may show up only here.
        if (std::fclose(u->f) != 0 && problem.empty())
            problem = "cannot close " + u->label() + ": " + system_error_text(errno);
        u->f = nullptr;
        // A scratch unit has an empty path because its name was removed when it was opened.
        if ((remove_file || u->scratch) && !u->path.empty()) {
            // A file that is already gone counts as deleted.
            if (::unlink(u->path.c_str()) != 0 && errno != ENOENT && problem.empty())
                problem = "cannot delete " + u->label() + ": " + system_error_text(errno);
        }
        return problem;
    }

    // The unit a file (identified by device and inode) is connected to.
    const Unit* connected_to(dev_t dev, ino_t ino) const {
        for (const auto& [n, u] : units)
            if (u->dev == dev && u->ino == ino && !u->scratch) return u.get();
        return nullptr;
    }
};

UnitTable::UnitTable() : impl_(std::make_unique<Impl>()) {}

UnitTable::~UnitTable() {
    // The numbers are collected first because close_unit erases from the table, which would
    // invalidate the iterator of a loop over it.
    std::vector<int> numbers;
    for (const auto& [n, u] : impl_->units) numbers.push_back(n);
    for (int n : numbers) impl_->close_unit(n, false);
}

// Returns 0 when the unit is connected, or 1 with the reason in last_error.
int UnitTable::try_open(int unit, const OpenRequest& request) {
    Impl& m = *impl_;
    m.error.clear();
    // Closing the old file first lets the same file be reopened on the same unit. It also means
    // that a failed open leaves the unit without a file.
    if (std::string problem = m.close_unit(unit, false); !problem.empty()) {
        m.error = problem;
        return 1;
    }
    if (request.access == Access::direct && request.record_length < 0) {
        m.error = "negative record length " + std::to_string(request.record_length) + " for unit " +
                  std::to_string(unit);
        return 1;
    }

    auto u = std::make_unique<Unit>();
    u->number = unit;
    u->form = request.form;
    u->access = request.access;
    // A direct unit with length 0 is accepted and then handled as sequential; for other access the
    // length is dropped.
    u->record_length = request.access == Access::direct ? request.record_length : 0;

    int fd = -1;
    if (request.status == Status::scratch) {
        // A scratch file lives in the working directory (or the system's
        // temporary directory when that cannot be written) and is removed from
        // the directory at once: it disappears when it is closed, at the end
        // of the program, and also when the program is killed.
        std::string templ = "pkscratch_XXXXXX";
        // mkstemp puts the real name into templ itself, which then serves as the unit's name in
        // messages.
        fd = ::mkstemp(templ.data());
        if (fd < 0) {
            templ = "/tmp/pkscratch_XXXXXX";
            fd = ::mkstemp(templ.data());
        }
        if (fd < 0) {
            m.error = "cannot create a scratch file for unit " + std::to_string(unit) + ": " +
                      system_error_text(errno);
            return 1;
        }
        ::unlink(templ.c_str());
        u->name = templ;
        u->scratch = true;
    } else {
        const std::string name = trim_name(request.name);
        u->name = name;
        u->path = name;
        if (name.empty()) {
            m.error = "no file name given for unit " + std::to_string(unit);
            return 1;
        }
        struct stat st;
        const bool exists = ::stat(name.c_str(), &st) == 0;
        if (exists) {
            // Must precede the open, since O_TRUNC would empty a file that another unit is using.
            if (const Unit* other = m.connected_to(st.st_dev, st.st_ino)) {
                m.error = "file " + name + " is already connected to unit " + std::to_string(other->number);
                return 1;
            }
            if (S_ISDIR(st.st_mode)) {
                m.error = "not a file but a directory: " + name;
                return 1;
            }
        }
        int flags = O_RDWR | O_CLOEXEC;
        switch (request.status) {
            case Status::old_file:
                if (!exists) {
                    m.error = "file not found: " + name;
                    return 1;
                }
                break;
            case Status::new_file:
                if (exists) {
                    m.error = "file already exists: " + name;
                    return 1;
                }
                // With O_EXCL the open itself fails if the file has appeared since the stat above.
                flags |= O_CREAT | O_EXCL;
                break;
            case Status::unknown: flags |= O_CREAT; break;
            case Status::replace: flags |= O_CREAT | O_TRUNC; break;
            case Status::scratch: break;
        }
        // The umask reduces the 0666 permissions of a new file. The read-only retry below leaves
        // out replace, which has to empty the file and so needs write access.
        fd = ::open(name.c_str(), flags, 0666);
        // An existing file that may only be read is opened for reading.
        if (fd < 0 && exists && (errno == EACCES || errno == EROFS || errno == EPERM) &&
            request.status != Status::replace)
            fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            m.error = "cannot open file " + name + " on unit " + std::to_string(unit) + ": " +
                      system_error_text(errno);
            return 1;
        }
    }

    struct stat st;
    // Asks the descriptor and not the name, so size and inode are those of the file as created or
    // emptied by the open.
    if (::fstat(fd, &st) != 0) {
        m.error = "cannot open file " + u->name + " on unit " + std::to_string(unit) + ": " +
                  system_error_text(errno);
        ::close(fd);
        return 1;
    }
    u->dev = st.st_dev;
    u->ino = st.st_ino;
    u->size = static_cast<std::int64_t>(st.st_size);
    // The stream mode has to agree with the descriptor, which may be read-only after the retry.
    // "r+b" neither creates nor empties, and pos starts at 0, so a first sequential write to an
    // existing file replaces its contents from the start.
    const int acc = ::fcntl(fd, F_GETFL) & O_ACCMODE;
    u->f = ::fdopen(fd, acc == O_RDONLY ? "rb" : "r+b");
    if (!u->f) {
        m.error = "cannot open file " + u->name + " on unit " + std::to_string(unit) + ": " +
                  system_error_text(errno);
        ::close(fd);
        return 1;
    }
    u->io_buffer.resize(io_buffer_size);
    // setvbuf is valid only before the first operation on the stream.
    std::setvbuf(u->f, u->io_buffer.data(), _IOFBF, u->io_buffer.size());
    // Entered last, so that each failure above leaves the table without a half-built unit.
    m.units[unit] = std::move(u);
    return 0;
}

void UnitTable::open(int unit, const OpenRequest& request) {
    if (try_open(unit, request) != 0) io_error("cannot open unit " + std::to_string(unit) + ": " + impl_->error);
}

const std::string& UnitTable::last_error() const { return impl_->error; }

void UnitTable::close(int unit) {
    // When this throws, the unit is already disconnected. Closing a unit that has no file does
    // nothing.
    if (std::string problem = impl_->close_unit(unit, false); !problem.empty()) io_error(problem);
}

void UnitTable::close_and_delete(int unit) {
    if (std::string problem = impl_->close_unit(unit, true); !problem.empty()) io_error(problem);
}

std::string UnitTable::close_all_checked() {
    // A file connected to unit 5 or 6 is closed too; those units then are the
    // keyboard and the screen again, which stay connected.  Units are closed
    // in increasing number, so that the failure reported does not depend on
    // the order of the table.
    std::vector<int> numbers;
    for (const auto& [n, u] : impl_->units) numbers.push_back(n);
    std::sort(numbers.begin(), numbers.end());
    std::string first;
    for (int n : numbers) {
        std::string problem = impl_->close_unit(n, false);
        // Only the first failure is kept, but the remaining units are closed all the same.
        if (first.empty()) first = problem;
    }
    return first;
}

void UnitTable::close_all() {
    // Called while a run ends: a failure is told on the error stream rather
    // than thrown past the program's end.
    const std::string first = close_all_checked();
    if (!first.empty()) std::fprintf(stderr, "%s\n", first.c_str());
}

void UnitTable::flush_all() {
    impl_->scr().flush();
    for (auto& [n, u] : impl_->units) {
        // A failure is printed and not thrown, so the other units still get flushed.
        if (u->last == LastOp::write && std::fflush(u->f) != 0)
            std::fprintf(stderr, "cannot write %s: %s\n", u->label().c_str(), std::strerror(errno));
    }
}

// The keyboard and screen numbers count as connected with or without a file.
bool UnitTable::is_connected(int unit) const { return Impl::console(unit) || impl_->find(unit) != nullptr; }

Inquiry UnitTable::inquire(const std::string& name) const {
    Inquiry q;
    const std::string n = trim_name(name);
    struct stat st;
    // Whatever makes stat fail, not just a missing file, is answered as not existing.
    if (n.empty() || ::stat(n.c_str(), &st) != 0) return q;
    q.exists = true;
    // The match is by file identity, so a link or another spelling also finds the unit; name is
    // then the one used at opening.
    if (const Unit* u = impl_->connected_to(st.st_dev, st.st_ino)) {
        q.opened = true;
        q.unit = u->number;
        q.name = u->name;
        q.form = u->form;
        q.access = u->access;
        q.record_length = u->record_length;
    }
    return q;
}

Inquiry UnitTable::inquire(int unit) const {
    Inquiry q;
    // A file on unit 5 or 6 hides the console. For the console itself no name is filled in, which
    // UnitLines::describe relies on to add "(keyboard)".
    if (const Unit* u = impl_->find(unit)) {
        q.exists = true;
        q.opened = true;
        q.unit = unit;
        q.name = u->name;
        q.form = u->form;
        q.access = u->access;
        q.record_length = u->record_length;
    } else if (Impl::console(unit)) {
        q.exists = true;
        q.opened = true;
        q.unit = unit;
    }
    return q;
}

void UnitTable::rewind(int unit) {
    // As closing, rewinding a unit that is not connected (or the keyboard
    // or screen) does nothing.
    Unit* u = impl_->find(unit);
    if (!u) return;
    // The cut is made at the current offset, so it has to happen before the offset goes back to 0.
    Impl::cut_tail(*u);
    Impl::flush(*u);
    Impl::seek_to(*u, 0);
    u->at_eof = false;
}

void UnitTable::backspace(int unit) {
    Unit& u = impl_->file_unit(unit);
    if (!u.sequential())
        io_error("cannot backspace " + u.label() + ": it is connected for " +
                 (u.stream() ? "stream" : "direct") + " access");
    Impl::cut_tail(u);
    // The reads below use pread, which bypasses the stream, so buffered output must be in the file
    // by then.
    Impl::flush(u);
    // After the end of the file was met, the unit stands after the last
    // record's end: backspace goes back before the end of the file only.
    if (u.at_eof) {
        // Only the end mark is taken back: a write now appends, and a second backspace goes over
        // the last record.
        u.at_eof = false;
        Impl::seek_to(u, u.pos);
        return;
    }
    if (u.pos == 0) return;
    const int fd = ::fileno(u.f);
    if (u.form == Form::unformatted) {
        const std::int64_t end = u.pos;
        // Even an empty record takes 8 bytes, its two markers.
        if (end < 8) Impl::corrupt(u, 0, "no complete record before byte " + std::to_string(end));
        unsigned char m[4];
        // pread leaves the descriptor's own offset alone, so the stream does not lose its place.
        if (::pread(fd, m, 4, static_cast<off_t>(end - 4)) != 4) Impl::fail(u, "cannot read", errno);
        std::int32_t n;
        std::memcpy(&n, m, 4);
        if (n < 0 || static_cast<std::int64_t>(n) + 8 > end)
            Impl::corrupt(u, end - 4, "bad trailing length marker " + std::to_string(n));
        // With end at 188 and a trailing marker of 80, the record starts at 188 - 8 - 80 = 100,
        // where its leading marker must also say 80.
        const std::int64_t start = end - 8 - n;
        unsigned char lead[4];
        if (::pread(fd, lead, 4, static_cast<off_t>(start)) != 4) Impl::fail(u, "cannot read", errno);
        std::int32_t l;
        std::memcpy(&l, lead, 4);
        if (l != n)
            Impl::corrupt(u, start, "leading length marker " + std::to_string(l) +
                                        " does not match the trailing marker " + std::to_string(n));
        // The unit moves only after both markers agree; on an error it stays where it was.
        Impl::seek_to(u, start);
        return;
    }
    // Text: the previous line starts after the newline before the one that
    // ends it (a last line without newline has none).
    std::int64_t p = u.pos;
    char last;
    if (::pread(fd, &last, 1, static_cast<off_t>(p - 1)) != 1) Impl::fail(u, "cannot read", errno);
    // For "ab\ncd\n" at offset 6, dropping the final newline gives p = 5; the scan finds the
    // newline at 2, and the line starts at 3.
    if (last == '\n') --p;
    char chunk[4096];
    // Stays 0 when no newline is found, which is right for the first line of the file.
    std::int64_t start = 0;
    while (p > 0) {
        // The file is searched backwards in pieces; chunk[0] lies at file offset p - n, so a line
        // longer than one piece is followed back through several.
        const std::int64_t n = p < static_cast<std::int64_t>(sizeof chunk) ? p : static_cast<std::int64_t>(sizeof chunk);
        if (::pread(fd, chunk, static_cast<std::size_t>(n), static_cast<off_t>(p - n)) != n)
            Impl::fail(u, "cannot read", errno);
        const void* hit = nullptr;
        for (std::int64_t k = n - 1; k >= 0; --k)
            if (chunk[k] == '\n') {
                hit = chunk + k;
                break;
            }
        if (hit) {
            start = p - n + (static_cast<const char*>(hit) - chunk) + 1;
            break;
        }
        p -= n;
    }
    Impl::seek_to(u, start);
}

bool UnitTable::try_read_line(int unit, std::string& line) {
    Impl& m = *impl_;
    Unit* u = m.find(unit);
    if (!u) {
        // Only the keyboard number has a fallback here; the screen or an unconnected number makes
        // file_unit throw.
        if (unit == keyboard_unit) return m.read_keyboard(line);
        u = &m.file_unit(unit);  // reports the unit
    }
    if (u->form != Form::formatted) Impl::need(*u, Form::formatted, false, "read a line from");
    // Numbered records have no line structure, so they are refused. Formatted stream access passes
    // and may be read by lines.
    if (u->direct()) Impl::need(*u, Form::formatted, true, "read a line from");
    Impl::prepare_read(*u);
    ssize_t n = ::getline(&u->line_buffer, &u->line_capacity, u->f);
    if (n < 0) {
        // getline returns -1 for an error as well as for the end of the file; only the stream's
        // error mark tells them apart.
        if (std::ferror(u->f)) Impl::fail(*u, "cannot read", errno);
        u->at_eof = true;
        line.clear();
        return false;
    }
    // The offset counts the line ending too, so it is advanced before the ending is stripped.
    // "abc\r\n" moves pos by 5 and yields 3 characters.
    u->pos += n;
    std::size_t len = static_cast<std::size_t>(n);
    if (len > 0 && u->line_buffer[len - 1] == '\n') --len;
    if (len > 0 && u->line_buffer[len - 1] == '\r') --len;
    line.assign(u->line_buffer, len);
    return true;
}

std::string UnitTable::read_line(int unit) {
    std::string line;
    if (!try_read_line(unit, line)) {
        // A connected file reports through eof, which throws; the message below is for the
        // keyboard.
        if (Unit* u = impl_->find(unit)) Impl::eof(*u);
        end_of_file("end of file on " + (Impl::console(unit) ? Impl::console_label(unit)
                                                            : "unit " + std::to_string(unit)));
    }
    return line;
}

void UnitTable::write_lines(int unit, std::string_view text) {
    Impl& m = *impl_;
    // The text goes out in one piece, inner newlines included, and gets a final newline only if it
    // lacks one: "a\nb" becomes two lines. Empty text writes no bytes at all, where write_line
    // would write an empty line.
    const bool add_newline = !text.empty() && text.back() != '\n';
    Unit* u = m.find(unit);
    if (!u) {
        if (unit == screen_unit) {
            std::ostream& out = m.scr();
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
            if (add_newline) out.put('\n');
            return;
        }
        u = &m.file_unit(unit);
    }
    if (u->form != Form::formatted) Impl::need(*u, Form::formatted, false, "write a line to");
    if (u->direct()) Impl::need(*u, Form::formatted, true, "write a line to");
    Impl::prepare_write(*u);
    Impl::put(*u, text.data(), text.size());
    if (add_newline) Impl::put_newline(*u);
    // Comes after the data, when pos is the new end of a sequential file.
    Impl::after_write(*u);
}

void UnitTable::write_line(int unit, std::string_view line) {
    Impl& m = *impl_;
    Unit* u = m.find(unit);
    if (!u) {
        if (unit == screen_unit) {
            std::ostream& out = m.scr();
            out.write(line.data(), static_cast<std::streamsize>(line.size()));
            out.put('\n');
            return;
        }
        u = &m.file_unit(unit);
    }
    if (u->form != Form::formatted) Impl::need(*u, Form::formatted, false, "write a line to");
    if (u->direct()) Impl::need(*u, Form::formatted, true, "write a line to");
    Impl::prepare_write(*u);
    Impl::put(*u, line.data(), line.size());
    // Added even if the line already ends with a newline, so the caller passes the line without
    // one.
    Impl::put_newline(*u);
    Impl::after_write(*u);
}

void UnitTable::read_record(int unit, std::span<std::byte> out) {
    // The end of the file, which try_read_record reports as false, becomes an EndOfFile exception
    // here.
    if (!impl_->read_record(unit, out)) Impl::eof(impl_->file_unit(unit));
}

bool UnitTable::try_read_record(int unit, std::span<std::byte> out) { return impl_->read_record(unit, out); }

// For records of unknown length: the leading marker sets the size of the result, and an empty
// record gives an empty vector.
std::vector<std::byte> UnitTable::read_whole_record(int unit) {
    Unit& u = impl_->file_unit(unit);
    Impl::need(u, Form::unformatted, true, "read a record from");
    const std::int64_t start = u.pos;
    std::int64_t n = Impl::read_leading_marker(u);
    if (n < 0) Impl::eof(u);
    // n has been checked against the bytes left in the file.
    std::vector<std::byte> bytes(static_cast<std::size_t>(n));
    if (Impl::get(u, bytes.data(), bytes.size()) < bytes.size())
        Impl::corrupt(u, start, "record cut short by the end of the file");
    Impl::check_trailing_marker(u, start, n);
    return bytes;
}

void UnitTable::skip_record(int unit) {
    Unit& u = impl_->file_unit(unit);
    Impl::need(u, Form::unformatted, true, "skip a record of");
    const std::int64_t start = u.pos;
    std::int64_t n = Impl::read_leading_marker(u);
    if (n < 0) Impl::eof(u);
    Impl::skip(u, n);
    // A skipped record is checked like one that is read, so damage is noticed here and not at the
    // next record.
    Impl::check_trailing_marker(u, start, n);
}

std::int64_t UnitTable::record_size(int unit) {
    Unit& u = impl_->file_unit(unit);
    Impl::need(u, Form::unformatted, true, "read a record from");
    const std::int64_t start = u.pos;
    std::int64_t n = Impl::read_leading_marker(u);
    // Going back to the marker lets the next read get the same record. At the end of the file the
    // result is -1 and nothing is thrown.
    Impl::seek_to(u, start);
    return n;
}

void UnitTable::write_record(int unit, std::span<const std::byte> bytes) {
    Unit& u = impl_->file_unit(unit);
    if (u.form != Form::unformatted) Impl::need(u, Form::unformatted, false, "write a record to");
    Impl::prepare_write(u);
    if (u.stream()) {
        Impl::put(u, bytes.data(), bytes.size());
        return;
    }
    Impl::need(u, Form::unformatted, true, "write a record to");
    // The length must fit a signed 32-bit marker; subtracting 8 keeps the record with both its
    // markers within that range too. The test precedes the first put, so a refused record leaves
    // no bytes behind.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() - 8))
        io_error("record of " + std::to_string(bytes.size()) + " bytes too long for " + u.label());
    const std::int32_t n = static_cast<std::int32_t>(bytes.size());
    unsigned char m[4];
    std::memcpy(m, &n, 4);
    Impl::put(u, m, 4);
    Impl::put(u, bytes.data(), bytes.size());
    // The same marker again, which is what lets backspace find the start of the record from its
    // end.
    Impl::put(u, m, 4);
    Impl::after_write(u);
}

std::size_t UnitTable::read_bytes(int unit, std::span<std::byte> out) {
    Unit& u = impl_->file_unit(unit);
    if (!u.stream()) io_error("cannot read bytes from " + u.label() + ": it is not connected for stream access");
    Impl::prepare_read(u);
    std::size_t got = Impl::get(u, out.data(), out.size());
    // A short count is a normal result here, not an error; at the end of the file it is 0.
    if (got < out.size()) u.at_eof = true;
    return got;
}

void UnitTable::write_bytes(int unit, std::span<const std::byte> bytes) {
    Unit& u = impl_->file_unit(unit);
    if (!u.stream()) io_error("cannot write bytes to " + u.label() + ": it is not connected for stream access");
    Impl::prepare_write(u);
    // Bytes behind the written range stay as they are, since stream units are not cut.
    Impl::put(u, bytes.data(), bytes.size());
}

void UnitTable::seek(int unit, std::int64_t offset) {
    Unit& u = impl_->file_unit(unit);
    if (!u.stream()) io_error("cannot position " + u.label() + ": it is not connected for stream access");
    if (offset < 0) io_error("cannot position " + u.label() + " at negative offset " + std::to_string(offset));
    Impl::flush(u);
    // An offset beyond the end is accepted; a later write there enlarges the file, and the gap
    // reads as zeros.
    Impl::seek_to(u, offset);
    u.at_eof = false;
}

std::int64_t UnitTable::tell(int unit) { return impl_->file_unit(unit).pos; }

// Counts bytes still in the buffer. After a sequential write it may also include the old tail that
// has yet to be cut.
std::int64_t UnitTable::size(int unit) { return impl_->file_unit(unit).size; }

void UnitTable::read_direct(int unit, std::int64_t record, std::span<std::byte> out) {
    Unit& u = impl_->file_unit(unit);
    if (!u.direct())
        io_error("cannot read a numbered record from " + u.label() + ": it is not connected for direct access");
    const std::int64_t len = u.record_length;
    if (record < 1) io_error("bad record number " + std::to_string(record) + " on " + u.label());
    // A request shorter than the record is allowed and reads its first bytes.
    if (static_cast<std::int64_t>(out.size()) > len)
        io_error("record " + std::to_string(record) + " of " + u.label() + " has " + std::to_string(len) +
                 " bytes, " + std::to_string(out.size()) + " requested");
    // Only complete records count: 250 bytes with length 100 hold 2, so record 3 is refused.
    // Dividing also avoids an overflow in record * len.
    if (record > u.size / len)
        io_error("record " + std::to_string(record) + " lies beyond the end of " + u.label());
    // Records are numbered from 1: record 3 of length 100 starts at byte 200.
    Impl::position(u, (record - 1) * len, LastOp::read);
    if (Impl::get(u, out.data(), out.size()) < out.size())
        io_error("record " + std::to_string(record) + " lies beyond the end of " + u.label());
}

void UnitTable::write_direct(int unit, std::int64_t record, std::span<const std::byte> bytes) {
    Unit& u = impl_->file_unit(unit);
    if (!u.direct())
        io_error("cannot write a numbered record to " + u.label() + ": it is not connected for direct access");
    const std::int64_t len = u.record_length;
    if (record < 1) io_error("bad record number " + std::to_string(record) + " on " + u.label());
    if (static_cast<std::int64_t>(bytes.size()) > len)
        io_error("record of " + std::to_string(bytes.size()) + " bytes longer than the record length " +
                 std::to_string(len) + " of " + u.label());
    // Keeps the offset and the end of the record within 64 bits.
    if (record > std::numeric_limits<std::int64_t>::max() / len)
        io_error("bad record number " + std::to_string(record) + " on " + u.label());
    Impl::position(u, (record - 1) * len, LastOp::write);
    Impl::put(u, bytes.data(), bytes.size());
    static const char zeros[4096] = {};
    // Zeros fill the record to its full length, so read_direct can count it as complete and the
    // next record follows without a seek. With length 10000 and 1000 bytes given, the rest of 9000
    // goes out as 4096, 4096 and 808.
    for (std::int64_t rest = len - static_cast<std::int64_t>(bytes.size()); rest > 0;) {
        const std::size_t k = rest < static_cast<std::int64_t>(sizeof zeros) ? static_cast<std::size_t>(rest) : sizeof zeros;
        Impl::put(u, zeros, k);
        rest -= static_cast<std::int64_t>(k);
    }
}

// Null returns to std::cin.
void UnitTable::attach_keyboard(std::istream* in) { impl_->keyboard = in; }

void UnitTable::attach_screen(std::ostream* out) {
    // What went to the standard output so far goes out first.  An attached
    // stream is not touched: it may be gone already.
    if (!impl_->screen) std::cout.flush();
    impl_->screen = out;
}

// The table only keeps this number for its callers; no unit is opened or closed by setting it.
void UnitTable::set_open_close_unit(int unit) { impl_->open_close_unit = unit; }
int UnitTable::open_close_unit() const { return impl_->open_close_unit; }
void UnitTable::set_stop_reasons_on_screen(bool on) { impl_->stop_reasons_on_screen = on; }
bool UnitTable::stop_reasons_on_screen() const { return impl_->stop_reasons_on_screen; }

UnitTable& units() {
    // Built at the first call and destroyed at program exit, where the destructor closes the units
    // still open.
    static UnitTable table;
    return table;
}

}  // namespace platform
