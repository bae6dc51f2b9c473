// The timing, repetition and table printing shared by every case.
#include "bench/harness.h"

#include <windows.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace velmora::bench {

namespace {

// Formats in two passes: the first, with a null buffer, only returns the length, the second writes
// into a string of exactly that size. A va_list is used up by one pass, so the measuring pass runs
// on a copy. The second pass's size of text.size() + 1 leaves room for the terminating zero.
std::string FormatList(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // A negative length, which vsnprintf returns on an encoding error, becomes an empty string
    // instead of a huge size.
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

// Columns as a terminal shows them: a CJK character takes two, every other code point one.
size_t DisplayWidth(const std::string& text) {
    size_t width = 0;
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length of the UTF-8 sequence. "本" is E6 9C AC: three bytes,
        // decoded to U+672C, which is past 0x2E80 and counts two columns. "×" is C3 97: two bytes,
        // one column.
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        unsigned codePoint = lead;
        if (length == 3 && i + 2 < text.size())
            codePoint = (lead & 0x0F) << 12 | (text[i + 1] & 0x3F) << 6 | (text[i + 2] & 0x3F);
        width += (length >= 3 && codePoint >= 0x2E80) ? 2 : 1;
        i += length;
    }
    return width;
}

}  // namespace

double NowMs() {
    // The counter's frequency is fixed while the system runs, so it is read once. At 10,000,000
    // ticks a second this holds 10,000 ticks per millisecond.
    static const double ticksPerMs = [] {
        LARGE_INTEGER frequency;
        ::QueryPerformanceFrequency(&frequency);
        return static_cast<double>(frequency.QuadPart) / 1000.0;
    }();
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / ticksPerMs;
}

// Takes a copy, so sorting leaves the caller's order alone. An empty list gives -1, the same mark
// as a failed run. For {4, 1, 3, 2} the middle index is 2 and the result (2 + 3) / 2 = 2.5.
double Median(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double MeasureOne(const TimedRun& subject, int runs, int warmUps) {
    std::vector<double> times;
    for (int i = 0; i < warmUps + runs; ++i) {
        const double ms = subject();
        // A failed warm-up counts too: the first negative time ends the measurement.
        if (ms < 0) return -1;
        if (i >= warmUps) times.push_back(ms);
    }
    return Median(times);
}

std::vector<double> MeasureInTurn(const std::vector<TimedRun>& subjects, int runs, int warmUps) {
    std::vector<std::vector<double>> times(subjects.size());
    std::vector<bool> failed(subjects.size(), false);
    for (int round = 0; round < warmUps + runs; ++round) {
        for (size_t s = 0; s < subjects.size(); ++s) {
            const double ms = subjects[s]();
            // A failed case is still called in the later rounds, so the others keep the same
            // neighbours. The negative times it stores are never used, because its median is
            // replaced by -1 below.
            if (ms < 0) failed[s] = true;
            if (round >= warmUps) times[s].push_back(ms);
        }
    }
    std::vector<double> medians;
    for (size_t s = 0; s < subjects.size(); ++s) medians.push_back(failed[s] ? -1 : Median(times[s]));
    return medians;
}

PairResult MeasurePair(const TimedRun& subject, const TimedRun& baseline, int runs, int warmUps) {
    const std::vector<double> medians = MeasureInTurn({subject, baseline}, runs, warmUps);
    return {medians[0], medians[1]};
}

std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatList(format, args);
    va_end(args);
    return text;
}

std::string Milliseconds(double ms) {
    if (ms < 0) return "failed";
    // Fewer decimals as the time grows: 9.5 gives "9.50 ms", 42.3 gives "42.3 ms" and 546.2 gives
    // "546 ms".
    return ms < 10 ? Format("%.2f ms", ms) : ms < 100 ? Format("%.1f ms", ms) : Format("%.0f ms", ms);
}

std::string Kilobytes(double bytes) { return Format("%.0f KB", bytes / 1024); }

std::string Ratio(double subject, double baseline) {
    // A zero baseline also gives the dash, which keeps the division defined.
    if (subject < 0 || baseline <= 0) return "—";
    return Format("%.2f×", subject / baseline);
}

void Say(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = FormatList(format, args);
    va_end(args);
    // Set by the first call, so the seconds shown count from the first message.
    static const double start = NowMs();
    std::fprintf(stderr, "[bench %5.1f s] %s\n", (NowMs() - start) / 1000, text.c_str());
    std::fflush(stderr);
}

void Table::Print() const {
    // Three columns at least, and cells beyond the headings are neither measured nor printed.
    std::vector<size_t> widths(headings_.size(), 3);
    auto widen = [&](const std::vector<std::string>& cells) {
        for (size_t c = 0; c < cells.size() && c < widths.size(); ++c)
            widths[c] = std::max(widths[c], DisplayWidth(cells[c]));
    };
    widen(headings_);
    for (const auto& row : rows_) widen(row);

    auto line = [&](const std::vector<std::string>& cells) {
        std::string text = "|";
        for (size_t c = 0; c < widths.size(); ++c) {
            const std::string cell = c < cells.size() ? cells[c] : std::string();
            // Padding goes by display width, not bytes. The subtraction cannot wrap below zero,
            // because widen has already seen every row printed here. A row shorter than the
            // headings gets blank cells.
            text += " " + cell + std::string(widths[c] - DisplayWidth(cell), ' ') + " |";
        }
        std::printf("%s\n", text.c_str());
    };
    line(headings_);
    std::string rule = "|";
    // The two extra dashes cover the space on each side of a cell, so the bars line up.
    for (size_t width : widths) rule += std::string(width + 2, '-') + "|";
    std::printf("%s\n", rule.c_str());
    for (const auto& row : rows_) line(row);
    std::fflush(stdout);
}

}  // namespace velmora::bench
