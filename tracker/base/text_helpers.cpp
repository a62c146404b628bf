#include "tracker/base/text_helpers.hpp"

#include <stdexcept>

#include "arrayio/readers.hpp"
#include "platform/format.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"

namespace tracker {

int chop(std::string_view text) {
    std::size_t n = text.size();
    while (n > 0 && text[n - 1] == ' ') --n;
    return static_cast<int>(n);
}

void upcase(std::string& text) {
    static constexpr char capitals[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (char& c : text) {
        for (int k = 0; k < 26; ++k) {
            if (c == static_cast<char>(capitals[k] + 32)) {
                c = capitals[k];
                break;
            }
        }
    }
}

void ureadi(std::span<std::int32_t> values, int n, int in, int iout) {
    if (n < 0 || static_cast<std::size_t>(n) > values.size())
        throw std::out_of_range("ureadi: more values asked for than the array holds");
    // A line of 133 characters; the word reader claims the character after
    // them as its blank, so a value that ends in column 133 is kept whole.
    constexpr std::size_t width = 133;
    int start = 1;
    do {
        std::string line = platform::units().read_line(in);
        line.resize(width, ' ');
        line.push_back(' ');
        int icol = 1;
        int i = start;
        for (; i <= n; ++i) {
            int istart = 0, istop = 0, value = 0;
            float r = 0.0f;
            arrayio::urword(line, icol, istart, istop, 2, value, r, iout, in);
            if (chop(std::string_view(line).substr(istart - 1, istop - istart + 1)) == 0) break;
            values[static_cast<std::size_t>(i - 1)] = value;
        }
        start = i;
    } while (start <= n);
}

namespace {
template <class T>
void zero_all(std::span<T> values, int n1, int n2, int n3) {
    if (n1 <= 0 || n2 <= 0 || n3 <= 0) return;
    const std::size_t total = static_cast<std::size_t>(n1) * static_cast<std::size_t>(n2) *
                              static_cast<std::size_t>(n3);
    if (total > values.size()) throw std::out_of_range("zero: array smaller than its sizes");
    for (std::size_t k = 0; k < total; ++k) values[k] = T(0);
}
}  // namespace

void zero(std::span<float> values, int n1, int n2, int n3) { zero_all(values, n1, n2, n3); }
void zero(std::span<std::int32_t> values, int n1, int n2, int n3) {
    zero_all(values, n1, n2, n3);
}

namespace {

std::string trimmed(std::string_view text) {
    return std::string(text.substr(0, static_cast<std::size_t>(chop(text))));
}

void screen(std::string_view line) { platform::units().write_line(platform::screen_unit, line); }

// A missing file (kind 1) or a file already there (kind 2).  At the keyboard
// the user names another file (read straight from the keyboard, never from
// or into the response file; a blank answer ends the run).  In a replay run
// nobody can answer: the run stops, and the reason goes to the listing when
// it is connected and to the screen, since the listing may still be a
// temporary file that does not survive the run.
void ask_again(std::string& name, int batch, bool listing, int iout, const char* keyboard_text,
               const char* prompt_text, const char* replay_text) {
    auto& u = platform::units();
    if (batch == 0) {
        screen(std::string(" ") + keyboard_text);
        std::string shown(1, ' ');
        shown += trimmed(name);
        screen(shown);
        screen(std::string(" ") + prompt_text);
        std::string answer = u.read_line(platform::keyboard_unit);
        if (chop(answer) == 0) platform::stop_run();
        name = trimmed(answer);
        return;
    }
    const std::string line = std::string(" ") + replay_text + " " + trimmed(name);
    if (listing) u.write_line(iout, line);
    screen(line);
    platform::stop_run();
}

}  // namespace

void opnfil(int& unit, std::string& name, int kind, int iout, int batch) {
    auto& u = platform::units();
    bool unformatted = false;
    if (unit < 0) {
        unit = -unit;
        unformatted = true;
    }
    const bool listing = iout > 0 && u.is_connected(iout);

    platform::OpenRequest request;
    request.access = platform::Access::sequential;
    // Form of an existing file: unformatted when asked for, or when the file
    // is already connected unformatted.
    auto existing_form = [&](const std::string& file) {
        const platform::Inquiry q = u.inquire(file);
        const bool unf = unformatted || (q.opened && q.form == platform::Form::unformatted);
        return unf ? platform::Form::unformatted : platform::Form::formatted;
    };
    const platform::Form new_form =
        unformatted ? platform::Form::unformatted : platform::Form::formatted;

    bool known_kind = true;
    switch (kind) {
        case 1:
            while (!u.inquire(trimmed(name)).exists)
                ask_again(name, batch, listing, iout, "THE FOLLOWING FILE DOES NOT EXIST:",
                          "ENTER THE NAME OF AN EXISTING FILE (<CR>=QUIT):",
                          "FILE DOES NOT EXIST:");
            request.name = trimmed(name);
            request.status = platform::Status::old_file;
            request.form = existing_form(request.name);
            break;
        case 2:
            while (u.inquire(trimmed(name)).exists)
                ask_again(name, batch, listing, iout, "THE FOLLOWING FILE ALREADY EXISTS:",
                          "ENTER THE NAME OF A NEW FILE (<CR>=QUIT):", "FILE ALREADY EXISTS:");
            request.name = trimmed(name);
            request.status = platform::Status::new_file;
            request.form = new_form;
            break;
        case 3:
            request.status = platform::Status::scratch;
            request.form = new_form;
            break;
        case 4:
            request.name = trimmed(name);
            if (u.inquire(request.name).exists) {
                // Every existing-or-new file is written from its start: it is
                // cut to nothing when opened, so no tail of an older, longer
                // file survives, whatever way the run ends.
                request.status = platform::Status::replace;
                request.form = existing_form(request.name);
            } else {
                request.status = platform::Status::new_file;
                request.form = new_form;
            }
            break;
        default:
            known_kind = false;
            break;
    }
    if (known_kind && u.try_open(unit, request) == 0) return;

    static const platform::Format f = platform::Format::compile("(A,I3)");
    const std::string line = platform::format_text(f, " ERROR OPENING FILE TO UNIT ", unit);
    u.write_lines(platform::screen_unit, line);
    // The failed open may have been on the listing unit itself.
    if (listing && u.is_connected(iout)) u.write_lines(iout, line);
    platform::stop_run();
}

}  // namespace tracker
