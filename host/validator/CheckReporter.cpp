// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/validator/ValidatorContext.h"

#include <cerrno>
#include <unistd.h>

namespace kuvaro::host {
namespace {

// Records are tab-separated lines: a tab or line break inside a text would split them.
std::string oneLine(const std::string& text) {
    std::string line = text;
    for (char& c : line) {
        if (c == '\t' || c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    return line;
}

} // namespace

// Sends one record of three fields: a pass of "a" with the detail "x, tab, y" goes out as P, tab,
// a, tab, "x y", newline. It bypasses stdio buffering, so a record already written survives a
// later crash of this process.
void CheckReporter::send(char kind, const std::string& name, const std::string& text) {
    const std::string record = std::string(1, kind) + "\t" + oneLine(name) + "\t" + oneLine(text) + "\n";
    std::size_t done = 0;
    while (done < record.size()) {
        const ssize_t n = ::write(fd_, record.data() + done, record.size() - done);
        // A signal may interrupt the write before any byte is taken; the same rest is then tried
        // again. Any other failure drops what is left of the record without telling the caller.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

void CheckReporter::begin(const std::string& check) {
    send('B', check, "");
}
void CheckReporter::pass(const std::string& check, const std::string& detail) {
    send('P', check, detail);
}
void CheckReporter::fail(const std::string& check, const std::string& reason) {
    send('F', check, reason);
}
void CheckReporter::skip(const std::string& check, const std::string& reason) {
    send('S', check, reason);
}
void CheckReporter::info(const std::string& check, const std::string& text) {
    send('I', check, text);
}
void CheckReporter::data(const std::string& key, const std::string& value) {
    send('D', key, value);
}

// The same text serves both outcomes, so the caller must choose it to fit ok.
bool CheckReporter::verdict(const std::string& check, bool ok, const std::string& text) {
    send(ok ? 'P' : 'F', check, text);
    return ok;
}

// Without a known sounding note it falls back to the 48 notes from 36 to 83, so callers can still
// take front().
std::vector<int> ValidatorContext::notesToPlay() const {
    if (hasSound()) {
        return soundingNotes;
    }
    std::vector<int> notes;
    for (int note = 36; note <= 83; ++note) {
        notes.push_back(note);
    }
    return notes;
}

// The same seed and module name give the same sequence, and each call starts it afresh. The name's
// bytes are mixed in order; the unsigned cast keeps the result independent of whether char is
// signed.
std::mt19937_64 ValidatorContext::random(const char* module) const {
    std::uint64_t mix = options.seed ^ 0x9e3779b97f4a7c15ULL;
    for (const char* c = module; *c; ++c) {
        mix = (mix ^ static_cast<unsigned char>(*c)) * 0x100000001b3ULL;
    }
    return std::mt19937_64(mix);
}

} // namespace kuvaro::host
