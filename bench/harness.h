// Repeating a measured case, the median of its runs, and the Markdown table the benchmark prints.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/text.h"

namespace velmora::bench {

inline constexpr int kRuns = 7;
inline constexpr int kWarmUps = 1;

// Milliseconds from an arbitrary start, by the performance counter.
double NowMs();

// One run of a case: it prepares what it needs untimed and returns the milliseconds of the part
// that is measured, or a negative value when the run failed.
using TimedRun = std::function<double()>;

double Median(std::vector<double> values);

// The median of the runs after the warm-ups; negative when any run failed.
double MeasureOne(const TimedRun& subject, int runs = kRuns, int warmUps = kWarmUps);

struct PairResult {
    double subjectMs = -1;
    double baselineMs = -1;
};

// Runs the cases in turn, round after round, so a slow spell of the machine (a disk writing
// back, another build) falls on all of them alike. One median per case, in the order given.
std::vector<double> MeasureInTurn(const std::vector<TimedRun>& subjects, int runs = kRuns,
                                  int warmUps = kWarmUps);

// MeasureInTurn of a case and its baseline.
PairResult MeasurePair(const TimedRun& subject, const TimedRun& baseline, int runs = kRuns,
                       int warmUps = kWarmUps);

// Cells of the table.
std::string Format(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
std::string Milliseconds(double ms);                 // "12.3 ms", "failed" when negative
std::string Kilobytes(double bytes);                 // "546 KB"
std::string Ratio(double subject, double baseline);  // "1.42×", "—" when either is missing
using support::Utf8;

// A line on stderr, so the user sees the benchmark move while stdout holds only the tables.
void Say(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));

struct Row {
    std::string name, median, baseline, ratio, note;
};

// A Markdown table whose columns are padded, so it also reads well as plain text.
class Table {
   public:
    explicit Table(std::vector<std::string> headings) : headings_(std::move(headings)) {}
    void Add(std::vector<std::string> cells) { rows_.push_back(std::move(cells)); }
    void AddRow(const Row& row) { Add({row.name, row.median, row.baseline, row.ratio, row.note}); }
    void Print() const;

   private:
    std::vector<std::string> headings_;
    std::vector<std::vector<std::string>> rows_;
};

}  // namespace velmora::bench
