#include "converter/framework/fileservice.hpp"

#include <algorithm>
#include <optional>

#include "converter/framework/text_lines.hpp"
#include "platform/format.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"

namespace converter {

namespace {

using platform::Format;
using platform::units;
constexpr int screen = platform::screen_unit;
constexpr int keyboard = platform::keyboard_unit;
constexpr std::size_t name_length = 256;

// What the file system says about a named file.  For a file that exists but
// is not connected, both accesses count as possible, formatted as possible
// and unformatted as not established.
enum class Known { yes, no, unknown };
struct FileReport {
    bool exists = false;
    bool connected = false;
    int unit = -1;
    bool sequential = false;
    bool direct = false;
    Known formatted = Known::unknown;
    Known unformatted = Known::unknown;
};

FileReport report_on(const std::string& name) {
    const platform::Inquiry q = units().inquire(name);
    FileReport r;
    r.exists = q.exists;
    if (!q.exists) return r;
    r.connected = q.opened;
    if (!q.opened) {
        r.sequential = r.direct = true;
        r.formatted = Known::yes;
        r.unformatted = Known::unknown;
        return r;
    }
    r.unit = q.unit;
    r.sequential = q.access == platform::Access::sequential;
    r.direct = q.access == platform::Access::direct;
    const bool f = q.form == platform::Form::formatted;
    r.formatted = f ? Known::yes : Known::no;
    r.unformatted = f ? Known::no : Known::yes;
    return r;
}

void error_block(std::string_view line, int iostat) {
    static const Format f = Format::compile("(//,' *********************__ERROR__*************************',/,A,/,' IOSTAT=',I10)");
    platform::write_formatted(screen, f, line, iostat);
}

std::string with_unit(std::string_view text, int unit) {
    static const Format f = Format::compile("(A,I10)");
    return platform::format_record(f, text, unit);
}

int open_failed() {
    write_after_blank_lines(screen, 2, " Abnormal Termination of Open_File_Subroutine");
    return 1;
}

// The keyboard re-prompt: prints the question, reads one line into `name`.
// False when the user ends the questions (a blank answer) or the keyboard
// gives nothing more.
bool ask_again(std::string_view question, std::string& name) {
    write_after_blank_lines(screen, 1, question);
    std::string answer;
    try {
        if (!units().try_read_line(keyboard, answer)) return false;
    } catch (const platform::IoError&) {
        return false;
    }
    if (answer.size() > name_length) answer.resize(name_length);
    if (answer.empty() || answer[0] == ' ') return false;
    name = answer;
    return true;
}

int connect(int unit, const std::string& name, platform::Status status, platform::Form form,
            platform::Access access) {
    platform::OpenRequest rq;
    rq.name = name;
    rq.status = status;
    rq.form = form;
    rq.access = access;
    const int st = units().try_open(unit, rq);
    if (st != 0) {
        error_block(with_unit(" Can not open file " + first_word(name) + " on unit ", unit), st);
        return open_failed();
    }
    return 0;
}

// The form that the unit's sign asks for; a negative unit is made positive.
platform::Form form_of(int& unit) {
    if (unit < 0) {
        unit = -unit;
        return platform::Form::unformatted;
    }
    return platform::Form::formatted;
}

// The form in which an existing file is opened for the unit's sign (a
// negative unit made positive).  A negative unit is refused when
// `refuse_unformatted`, a positive one when the file is known to be
// unformatted only; a refusal prints its line, leaves 99 or -99 in `unit`
// and gives false.
bool existing_form(int& unit, const FileReport& r, bool refuse_unformatted, platform::Form& form) {
    if (unit < 0) {
        if (refuse_unformatted) {
            write_after_blank_lines(screen, 1, " File is formatted not unformatted");
            unit = 99;
            return false;
        }
        form = form_of(unit);
        return true;
    }
    if (r.unformatted == Known::yes && r.formatted == Known::no) {
        write_after_blank_lines(screen, 1, " File is unformatted not formatted");
        unit = -99;
        return false;
    }
    form = platform::Form::formatted;
    return true;
}

// Each opening below gives the result of open_file, or nothing when the
// user has named another file to try.
using platform::Access;
using platform::Status;

// Kind 0, the inquiry: what is known of the file, in KIND (99 sequential,
// -99 direct, 0 neither), UNIT (99 formatted, -99 unformatted, 0 unknown)
// and PROMPT (99 connected, -99 not); all -999 when there is no file.
int inquire(const FileReport& r, int& unit, int& kind, int& prompt) {
    if (!r.exists) {
        unit = kind = prompt = -999;
    } else {
        kind = r.sequential ? 99 : r.direct ? -99 : 0;
        if (r.formatted == Known::yes && r.unformatted != Known::yes)
            unit = 99;
        else if (r.unformatted == Known::yes && r.formatted != Known::yes)
            unit = -99;
        else
            unit = 0;
        prompt = r.connected ? 99 : -99;
    }
    return 0;
}

// Kind 1 (sequential) or -1 (stream): an existing file, not connected, of
// the access and form asked for.
std::optional<int> open_old(const FileReport& r, const std::string& shown, int& unit, std::string& name, int& kind,
                            int prompt) {
    if (!r.exists) {
        write_after_blank_lines(screen, 2, " File does not exists " + shown);
        if (prompt <= 0) return open_failed();
        if (!ask_again(" Enter the name of an existing file (<Cr>=Quit):", name)) return open_failed();
        return std::nullopt;
    }
    if (r.connected) {
        error_block(with_unit(" File already open for file " + shown + " for unit", r.unit), 0);
        return open_failed();
    }
    if (r.sequential) {
        if (kind < 0) {
            write_after_blank_lines(screen, 1, " File is direct access not sequential");
            kind = -99;
            return open_failed();
        }
    } else if (r.direct && kind > 0) {
        write_after_blank_lines(screen, 1, " File is sequential access not direct");
        kind = 99;
        return open_failed();
    }
    platform::Form form;
    const bool refuse_unformatted = r.formatted == Known::yes && r.unformatted == Known::no;
    if (!existing_form(unit, r, refuse_unformatted, form)) return open_failed();
    return connect(unit, name, Status::old_file, form, kind > 0 ? Access::sequential : Access::stream);
}

// Kind 2 (sequential) or -2 (stream): a file that does not exist yet.
std::optional<int> open_new(const FileReport& r, const std::string& shown, int& unit, std::string& name, int kind,
                            int prompt) {
    if (r.exists) {
        write_after_blank_lines(screen, 2, " Already Exists " + shown);
        if (prompt <= 0) return open_failed();
        if (!ask_again(" Enter the name of an new file (<Cr>=Quit):", name)) return open_failed();
        return std::nullopt;
    }
    const platform::Form form = form_of(unit);
    return connect(unit, name, Status::new_file, form, kind > 0 ? Access::sequential : Access::stream);
}

// Kind 3 (sequential) or -3 (direct): a scratch file; with the prompt an
// existing name is asked again.
std::optional<int> open_scratch(const FileReport& r, const std::string& shown, int& unit, std::string& name,
                                int kind, int prompt) {
    if (r.exists && prompt > 0) {
        write_after_blank_lines(screen, 2, " Already Exists " + shown);
        if (!ask_again(" Enter the name of an scratch file (<Cr>=Quit):", name)) return open_failed();
        return std::nullopt;
    }
    const platform::Form form = form_of(unit);
    return connect(unit, name, Status::scratch, form, kind > 0 ? Access::sequential : Access::direct);
}

// Kind 4 (sequential) or -4 (direct): a new file, or an existing one that
// is not connected; a connected one reports its access and form in KIND,
// UNIT and PROMPT.
int open_any(const FileReport& r, const std::string& shown, int& unit, std::string& name, int& kind, int& prompt) {
    const Access access = kind > 0 ? Access::sequential : Access::direct;
    if (!r.exists) {
        const platform::Form form = form_of(unit);
        return connect(unit, name, Status::new_file, form, access);
    }
    if (r.connected) {
        prompt = 99;
        const bool sequential = r.sequential;
        if (sequential && kind < 0)
            write_after_blank_lines(screen, 1, " File is sequential access not direct");
        else if (!sequential && kind > 0)
            write_after_blank_lines(screen, 1, " File is direct access not sequential");
        kind = sequential ? 99 : -99;
        unit = unit < 0 ? -99 : 99;
        error_block(with_unit(" File already open for file " + shown + " for unit", r.unit), 0);
        return open_failed();
    }
    platform::Form form;
    const bool refuse_unformatted = r.formatted == Known::no && r.unformatted == Known::no;
    if (!existing_form(unit, r, refuse_unformatted, form)) return open_failed();
    return connect(unit, name, Status::old_file, form, access);
}

}  // namespace

int open_file(int& unit, std::string& name, int& kind, int& prompt) {
    for (;;) {
        const FileReport r = report_on(name);
        const std::string shown = first_word(name);

        std::optional<int> opened;
        switch (kind) {
            case 0: return inquire(r, unit, kind, prompt);
            case 1:
            case -1: opened = open_old(r, shown, unit, name, kind, prompt); break;
            case 2:
            case -2: opened = open_new(r, shown, unit, name, kind, prompt); break;
            case 3:
            case -3: opened = open_scratch(r, shown, unit, name, kind, prompt); break;
            case 4:
            case -4: return open_any(r, shown, unit, name, kind, prompt);
            default:
                write_after_blank_lines(screen, 2, " Poor choice for type of file");
                return open_failed();
        }
        if (opened) return *opened;
    }
}

int delete_file(std::string_view name_text) {
    const std::string name(name_text);
    const FileReport r = report_on(name);
    if (!r.exists) return 0;
    int unit = r.unit;
    if (!r.connected) {
        unit = 10;
        while (units().is_connected(unit)) ++unit;
        platform::OpenRequest rq;
        rq.name = name;
        rq.status = platform::Status::old_file;
        if (units().try_open(unit, rq) != 0) {
            write_after_blank_lines(screen, 2, " Abnormal Termination of Delete_File_Subroutine");
            return 1;
        }
    }
    try {
        units().close_and_delete(unit);
    } catch (const platform::IoError&) {
        error_block(with_unit(" Can not close file " + first_word(name) + " on unit ", unit), 1);
        write_after_blank_lines(screen, 2, " Abnormal Termination of Delete_File_Subroutine");
        return 1;
    }
    return 0;
}

int close_file(std::string_view name_text) {
    const std::string name(name_text.substr(0, std::min<std::size_t>(80, name_text.size())));
    const FileReport r = report_on(name);
    if (!r.exists) {
        write_after_blank_lines(screen, 2, " System File " + first_word(name) + " does not exist");
        return 0;
    }
    if (!r.connected) return 0;
    try {
        units().close(r.unit);
    } catch (const platform::IoError&) {
        error_block(with_unit(" Can not close file " + first_word(name) + " on unit ", r.unit), 1);
        write_after_blank_lines(screen, 2, " Abnormal Termination of Close_File_Subroutine");
        return 1;
    }
    return 0;
}

LabelledReader::LabelledReader(int lu, std::string& name, int unit, std::string_view routine,
                               bool listing_termination, std::size_t width)
    : lu_(lu), name_(name), unit_(unit), routine_(routine), listing_termination_(listing_termination),
      width_(width) {}

void LabelledReader::label(std::string_view text) { label_ = padded(text, 80); }

bool LabelledReader::line(std::string& out) {
    try {
        if (units().try_read_line(unit_, out)) {
            if (out.size() > width_) out.resize(width_);
            return true;
        }
    } catch (const platform::IoError&) {
        return report(false);
    }
    return report(true);
}

bool LabelledReader::data_line(std::string& out) {
    do {
        if (!line(out)) return false;
    } while (!out.empty() && out[0] == '#');
    return true;
}

namespace {

// Runs one read of a labelled reader: an end of file or a read error is
// reported under the reader's label, and gives false.
template <class Read>
bool guarded(LabelledReader& reader, Read&& read) {
    try {
        read();
        return true;
    } catch (const platform::EndOfFile&) {
        return reader.report(true);
    } catch (const platform::IoError&) {
        return reader.report(false);
    }
}

}  // namespace

bool LabelledReader::parse(const std::string& text, const std::function<void(platform::ListReader&)>& fn) {
    return guarded(*this, [&] {
        platform::StringLines source(text);
        platform::ListReader rd(source);
        fn(rd);
        rd.finish();
    });
}

bool LabelledReader::parse_file(const std::function<void(platform::ListReader&)>& fn) {
    return guarded(*this, [&] {
        platform::UnitLines source(unit_);
        platform::ListReader rd(source);
        fn(rd);
        rd.finish();
    });
}

bool LabelledReader::formatted(const platform::Format& f,
                               const std::function<void(platform::FormattedReader&)>& fn) {
    return guarded(*this, [&] {
        platform::UnitLines source(unit_);
        platform::FormattedReader rd(f, source);
        fn(rd);
        rd.finish();
    });
}

bool LabelledReader::report(bool end_of_file) {
    const std::string msg = (end_of_file ? " End-of-file; Unable to read " : " Unable to read ") + label_ +
                            " from file " + first_word(name_);
    write_after_blank_lines(screen, 2, msg);
    write_after_blank_lines(lu_, 2, msg);
    close_file(name_);
    terminate();
    return false;
}

void LabelledReader::terminate() const {
    const std::string end = " Abnormal Termination of " + routine_ + "_Subroutine";
    write_after_blank_lines(screen, 2, end);
    if (listing_termination_) write_after_blank_lines(lu_, 2, end);
}

bool LabelledReader::close() {
    if (close_file(name_) == 0) return true;
    close_file(name_);
    terminate();
    return false;
}

}  // namespace converter
