#include "tracker/run/name_file.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "arrayio/framing.hpp"
#include "arrayio/readers.hpp"
#include "platform/format.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"
#include "tracker/base/prompted_input.hpp"
#include "tracker/base/run_state.hpp"
#include "tracker/base/text_helpers.hpp"

namespace tracker {

namespace {

using platform::Format;
using platform::units;
using platform::write_formatted;

const Format& fmt_line() {
    static const Format f = Format::compile("(1X,A)");
    return f;
}
const Format& fmt_text() {
    static const Format f = Format::compile("(A)");
    return f;
}

std::string trimmed(std::string_view s) { return std::string(s.substr(0, chop(s))); }

// The next line of the name file that is neither a comment ("@" in column 1)
// nor blank, cut to 80 characters; false at the end of the file.
bool next_entry(int unit, std::string& line) {
    while (units().try_read_line(unit, line)) {
        if (line.size() > 80) line.resize(80);
        if (!line.empty() && line[0] == '@') continue;
        if (chop(line) == 0) continue;
        return true;
    }
    return false;
}

// Words of one entry.  The line is padded to 80 characters plus one blank,
// because the word reader blanks the last character of the text it scans.
struct Words {
    std::string line;
    int icol = 1;
    int name_unit;
    int listing;

    Words(const std::string& entry, int unit, int lst)
        : line(entry), name_unit(unit), listing(lst) {
        line.resize(81, ' ');
    }
    std::string word(int code) {
        int istart = 0, istop = 0, n = 0;
        float r = 0.0f;
        arrayio::urword(line, icol, istart, istop, code, n, r, listing, name_unit);
        return line.substr(static_cast<std::size_t>(istart - 1),
                           static_cast<std::size_t>(istop - istart + 1));
    }
    int integer() {
        int istart = 0, istop = 0, n = 0;
        float r = 0.0f;
        arrayio::urword(line, icol, istart, istop, 2, n, r, listing, name_unit);
        return n;
    }
};

// The refusal of a unit that an entry may not use: the line, the reason, and
// the list of units reserved by the program.
[[noreturn]] void refuse_unit(int out, const std::string& entry, int unit, std::string_view reason,
                              std::span<const int> reserved) {
    static const Format f_unit = Format::compile("(' UNIT NUMBER ',I3,A)");
    static const Format f_list = Format::compile("(15I4)");
    using platform::format_text;
    std::string line = entry;
    line.resize(80, ' ');
    std::string text = format_text(fmt_line(), "ERROR IN NAME & UNIT NUMBER FILE ON LINE:");
    text += format_text(fmt_line(), line);
    text += format_text(f_unit, unit, reason);
    text += format_text(fmt_text(), "");
    text += format_text(fmt_line(), "PELTRAK RESERVES THE FOLLOWING UNIT NUMBERS:");
    std::vector<std::int32_t> list(reserved.begin(), reserved.end());
    text += format_text(f_list, std::span<const std::int32_t>(list));
    if (unit == platform::keyboard_unit || unit == platform::screen_unit)
        text += format_text(fmt_line(), "AND UNITS 5 AND 6, THE KEYBOARD AND THE SCREEN.");
    // The reason goes to the listing and the screen.
    stop_reported(text, out);
}

// Without a MAIN entry there is no main data file to read the grid from:
// the run stops, with the message on the screen and on the listing when
// there is one.
[[noreturn]] void stop_without_main(std::optional<int> listing) {
    constexpr const char* text = "THE NAME FILE HAS NO MAIN ENTRY: NO MAIN DATA FILE IS NAMED. STOP.";
    if (listing) write_formatted(*listing, fmt_line(), text);
    write_formatted(platform::screen_unit, fmt_line(), text);
    platform::stop_run();
}

constexpr std::string_view reserved_reason = " IS RESERVED. PICK ANOTHER NUMBER.";
constexpr std::string_view in_use_reason = " IS ALREADY IN USE. PICK ANOTHER NUMBER.";

// Slots of `dfnams` of the deferred file types.
int deferred_slot(int type) {
    switch (type) {
        case ft_cbf: return static_cast<int>(Deferred::cbf);
        case ft_locations: return static_cast<int>(Deferred::locations);
        case ft_time: return static_cast<int>(Deferred::time);
        case ft_endpoint: return static_cast<int>(Deferred::endpoint);
        case ft_pathline: return static_cast<int>(Deferred::pathline);
        case ft_timeseries: return static_cast<int>(Deferred::timeseries);
        default: return -1;
    }
}

}  // namespace

namespace {

// Asks for the name file and opens it, with a temporary listing for the
// messages written meanwhile.
void open_name_file(Dialogue& dlg, int name_unit, int listing_unit, int batch,
                    std::string_view version) {
    // A temporary listing for the messages written while the name file is
    // being opened; deleted when it is closed.
    units().open(listing_unit, {"", platform::Status::scratch});

    dlg.pkrmpt("ENTER THE NAME FILE:");
    std::string name;
    dlg.getstr(name, -1, "4.2.1");
    name = trimmed(name);
    if (batch == 1 && !units().inquire(name).exists) {
        // In a replay run the temporary listing would take the message with
        // it: keep it in the listing file and show it on the screen.
        units().close(listing_unit);
        std::string list_name = default_listing_name;
        opnfil(listing_unit, list_name, 4, 0, batch);
        write_formatted(listing_unit, fmt_text(), std::string(version));
        write_formatted(listing_unit, fmt_text(), "");
        for (int out : {listing_unit, platform::screen_unit}) {
            write_formatted(out, fmt_line(), "FILE DOES NOT EXIST:");
            write_formatted(out, fmt_line(), name);
        }
        platform::stop_run();
    }
    int nu = name_unit;
    opnfil(nu, name, 1, listing_unit, batch);
    dlg.putstr(name);
}

// The listing: the file of a LIST line first in the name file, else the
// default one.  listing_unit := its unit.
void open_listing(int name_unit, int& listing_unit, int batch,
                  std::span<const int> reserved_units, std::string_view version) {
    std::string entry;
    if (!next_entry(name_unit, entry)) {
        // No entry at all: the listing stays the temporary one, so the
        // message is shown on the screen only.
        write_formatted(listing_unit, fmt_text(), "");
        units().close(name_unit);
        stop_without_main({});
    }

    std::string list_name = default_listing_name;
    {
        // The listing is still the temporary one: word-reader messages about
        // this line go to the screen, where they are seen.
        Words w(entry, name_unit, 0);
        const std::string first = w.word(1);
        if (first == "LIST") {
            const int unit = std::abs(w.integer());
            const std::string lname = w.word(0);
            // The listing may not take over the keyboard, the screen, the name
            // file's own unit while it is read, a unit that the prompted-input
            // layer holds, or a unit that the program connects on its own
            // later in the run (particle files, scratch, starting locations,
            // time points, composite budget file); its own default unit is
            // the listing's.
            const bool reserved =
                unit != listing_unit &&
                std::find(reserved_units.begin(), reserved_units.end(), unit) != reserved_units.end();
            if (unit == platform::keyboard_unit || unit == platform::screen_unit ||
                unit == name_unit || reserved || (unit != listing_unit && units().is_connected(unit)))
                refuse_unit(platform::screen_unit, entry, unit, reserved_reason, reserved_units);
            units().close(listing_unit);
            listing_unit = unit;
            list_name = lname;
        } else {
            units().close(listing_unit);
            units().rewind(name_unit);
        }
    }
    opnfil(listing_unit, list_name, 4, listing_unit, batch);
    write_formatted(listing_unit, fmt_text(), std::string(version));
    write_formatted(listing_unit, fmt_text(), "");

}

// Every other entry: a deferred file's name is kept for set-up, the others
// are connected now.
void connect_entries(Dfnams& dfnams, int name_unit, int& main_unit, int listing_unit, int batch,
                     Iunit& iunit, std::span<const std::string> file_types,
                     std::span<const int> reserved_units) {
    std::string entry;
    static const Format f_connect = Format::compile("(' FILE UNIT NUMBER ',I3,A,A,'>')");
    static const Format f_skip = Format::compile("(' SKIPPING UNRECOGNIZED FILE TYPE: ',A)");

    // Units connected by the entries so far (deferred files hold theirs in
    // `IUNIT` until set-up opens them).
    std::vector<int> opened;
    bool have_main = false;
    while (next_entry(name_unit, entry)) {
        Words w(entry, name_unit, listing_unit);
        std::string type = w.word(1);
        if (type.size() > 25) type.resize(25);
        int t = -1;
        for (std::size_t k = 0; k < file_types.size(); ++k)
            if (trimmed(file_types[k]) == type) t = static_cast<int>(k);
        if (t < 0 && type != "DATA") {
            write_formatted(listing_unit, f_skip, type);
            continue;
        }
        const int unit = std::abs(w.integer());
        std::string fname = w.word(0);

        if (std::find(reserved_units.begin(), reserved_units.end(), unit) != reserved_units.end() ||
            unit == platform::keyboard_unit || unit == platform::screen_unit || unit == name_unit)
            refuse_unit(listing_unit, entry, unit, reserved_reason, reserved_units);
        bool in_use = unit == listing_unit ||
                      std::find(opened.begin(), opened.end(), unit) != opened.end();
        for (int k = 0; k < static_cast<int>(iunit.size()); ++k)
            if (k != t && deferred_slot(k) >= 0 && iunit[k] == unit) in_use = true;
        if (in_use) refuse_unit(listing_unit, entry, unit, in_use_reason, reserved_units);

        if (t == ft_main) {
            main_unit = unit;
            have_main = true;
        }
        if (t >= 0) iunit[t] = unit;
        const int slot = t >= 0 ? deferred_slot(t) : -1;
        if (slot >= 0) {
            std::string stored = fname;
            stored.resize(80, ' ');
            dfnams.names[static_cast<std::size_t>(slot)] = stored;
            write_formatted(listing_unit, f_connect, unit, " WILL BE CONNECTED TO <", trimmed(fname));
            continue;
        }
        const bool result_file = t == ft_budget || t == ft_headbin;
        int open_unit = result_file ? -unit : unit;
        opnfil(open_unit, fname, 1, listing_unit, batch);
        // The flow model's binary files come with record markers or as a raw
        // stream; the file itself tells which.
        if (result_file) arrayio::use_detected_framing(unit);
        opened.push_back(unit);
        write_formatted(listing_unit, f_connect, unit, " HAS BEEN CONNECTED TO <", trimmed(fname));
    }
    write_formatted(listing_unit, fmt_text(), "");
    units().close(name_unit);
    if (!have_main) stop_without_main(listing_unit);
}

}  // namespace

void files(Dialogue& dlg, Dfnams& dfnams, int name_unit, int& main_unit, int& listing_unit,
           int batch, Iunit& iunit, std::span<const std::string> file_types,
           std::span<const int> reserved_units, std::string_view version) {
    open_name_file(dlg, name_unit, listing_unit, batch, version);
    open_listing(name_unit, listing_unit, batch, reserved_units, version);
    connect_entries(dfnams, name_unit, main_unit, listing_unit, batch, iunit, file_types,
                    reserved_units);
}

}  // namespace tracker
