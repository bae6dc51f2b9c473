// Starts a program, polls for its first visible "#32770" window, clicks it away and ends it.
#include "bench/start_up_case.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "base/owners.h"
#include "bench/start_up_stamps.h"

namespace velmora::bench {

namespace {

// Bounds the polling in TimeToFirstBox: a program that stays alive without a visible box costs
// this long, then its run counts as -1.
constexpr double kBoxTimeoutMs = 20000;

// Travels through EnumWindows as its LPARAM: processId goes in, and box comes back, still null
// when no window matched.
struct BoxSearch {
    DWORD processId;
    HWND box = nullptr;
};

// Returning TRUE moves EnumWindows on to the next top-level window; FALSE stops it at the first
// match.
BOOL CALLBACK FindBoxOfProcess(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<BoxSearch*>(param);
    DWORD processId = 0;
    ::GetWindowThreadProcessId(window, &processId);
    // A box can exist before it is shown, so a hidden one is passed over and the clock runs on
    // until it is visible.
    if (processId != search->processId || !::IsWindowVisible(window)) return TRUE;
    // Sixteen characters are ample for "#32770"; a longer class name is cut to 15 characters and
    // so still cannot compare equal.
    wchar_t windowClass[16] = {};
    ::GetClassNameW(window, windowClass, 16);
    if (std::wstring_view(windowClass) != L"#32770") return TRUE;
    search->box = window;
    return FALSE;
}

// The answer is read from search.box because EnumWindows itself returns FALSE when the callback
// stops it early, which here means success.
HWND VisibleBoxOf(DWORD processId) {
    BoxSearch search{processId};
    ::EnumWindows(FindBoxOfProcess, reinterpret_cast<LPARAM>(&search));
    return search.box;
}

// Milliseconds from CreateProcessW to the box being visible; negative when none came. `startMs`
// gets NowMs() just before CreateProcessW.
double TimeToFirstBox(const std::wstring& program, const std::wstring& folder, double* startMs = nullptr) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // CreateProcessW may write into its command line, so it gets a mutable string; the quotes keep
    // a path with spaces as one argument.
    std::wstring commandLine = L"\"" + program + L"\"";
    const double start = NowMs();
    if (startMs) *startMs = start;
    if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          folder.c_str(), &startup, &info)) {
        Say("cannot start %s (error %lu)", Utf8(program).c_str(), ::GetLastError());
        return -1;
    }
    UniqueHandle process(info.hProcess), thread(info.hThread);

    HWND box = nullptr;
    double ms = -1;
    // The result is as fine as this loop: one window enumeration plus a Sleep(1), which can last
    // longer than a millisecond depending on the system timer.
    while (NowMs() - start < kBoxTimeoutMs) {
        if ((box = VisibleBoxOf(info.dwProcessId))) {
            ms = NowMs() - start;
            break;
        }
        // A program that has already ended can show no box, so the run fails at once instead of
        // using up the timeout.
        if (::WaitForSingleObject(process.Get(), 0) == WAIT_OBJECT_0) break;
        ::Sleep(1);
    }
    if (box) {
        // The box goes the way the user closes it; what the program does next is not measured.
        ::PostMessageW(::GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
        // The box gets up to two seconds to go before the process is ended regardless. The wait
        // after TerminateProcess matters to stamped programs: the next run clears the shared
        // stamps, and a process still alive could write into them.
        const double clicked = NowMs();
        while (::IsWindow(box) && NowMs() - clicked < 2000) ::Sleep(1);
    }
    ::TerminateProcess(process.Get(), 0);
    ::WaitForSingleObject(process.Get(), 5000);
    if (ms < 0) Say("%s showed no message box", Utf8(program).c_str());
    return ms;
}

// The program copied into a folder of its own (with a Scene.pck for the installer's probe), so
// both programs start from the same kind of place.
std::wstring PlaceProgram(ScratchRoot& scratch, const std::wstring& program, const wchar_t* name) {
    const std::wstring folder = scratch.NewFolder(L"start");
    const std::wstring copy = folder + L"\\" + name;
    if (folder.empty() || !::CopyFileW(program.c_str(), copy.c_str(), FALSE)) {
        Say("cannot copy %s into %s", Utf8(program).c_str(), Utf8(folder).c_str());
        return {};
    }
    // The span covers the array's terminating null too, so the file holds 14 bytes.
    const char scene[] = "scene archive";
    WriteWholeFile(folder + L"\\Scene.pck", std::as_bytes(std::span(scene)));
    return copy;
}

}  // namespace

void AddStartUpRow(ScratchRoot& scratch, const std::wstring& installer, const std::wstring& minimalBox,
                   Table& main, Table& parts, Table& steps) {
    Say("start-up");
    // Drops the four characters of ".exe", so "minimal_box.exe" leads to "minimal_box_dlls.exe";
    // std::min keeps a shorter path from wrapping the unsigned subtraction.
    const std::wstring stem =
        minimalBox.substr(0, minimalBox.size() - std::min<size_t>(minimalBox.size(), 4));
    // Without a backslash rfind gives npos, and npos + 1 is 0, so the folder part is empty and the
    // name stays relative.
    const std::wstring startUpCopy =
        minimalBox.substr(0, minimalBox.rfind(L'\\') + 1) + L"velmora_start_up_copy.exe";
    struct Program {
        const char* name;
        std::wstring path;
    };
    // Order matters: entry 0 is the baseline of every ratio below, and the last three are found by
    // their distance from the end. With eight entries those are 5, 6 and 7, so new variants belong
    // between the first and the stamped box.
    const Program programs[] = {
        {"minimal box (one MessageBoxW)", minimalBox},
        {"+ the installer's DLLs (ole32, shell32) and OleInitialize", stem + L"_dlls.exe"},
        {"+ the installer's manifest (common controls 6)", stem + L"_manifest.exe"},
        {"+ all the installer's resources (manifest, icon, picture, payload)", stem + L"_resources.exe"},
        {"the same, sections page-aligned in the file (--file-alignment 4096)", stem + L"_aligned.exe"},
        {"minimal box stamping its start-up", stem + L"_stamped.exe"},
        {"the installer's start-up copied, stamping it (velmora_start_up_copy.exe)", startUpCopy},
        {"VelmoraPatch.exe", installer},
    };
    constexpr size_t kStampedBox = std::size(programs) - 3, kCopy = std::size(programs) - 2,
                     kInstaller = std::size(programs) - 1;

    // The stamps of each run into shared memory, read once its box is up.
    UniqueHandle shared(::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                             sizeof(StartUpStamps), kStartUpStampsName));
    // When the mapping or the view fails, stamps is null: the two stamped programs then report -1
    // while the others are still measured.
    void* view =
        shared ? ::MapViewOfFile(shared.Get(), FILE_MAP_WRITE, 0, 0, sizeof(StartUpStamps)) : nullptr;
    auto* stamps = static_cast<StartUpStamps*>(view);
    LARGE_INTEGER frequency;
    ::QueryPerformanceFrequency(&frequency);
    // Converts the stamps' raw counter ticks to milliseconds: at 10,000,000 ticks a second this is
    // 10,000. Subtracting NowMs() values from them further down requires both to count from the
    // same clock.
    const double ticksPerMs = static_cast<double>(frequency.QuadPart) / 1000.0;
    // For the stamped box and the copy, per part, each run's length (from the end of the part
    // before that was stamped; negative when not stamped), and last the rest up to the box seen.
    std::vector<std::vector<double>> lengths[2] = {std::vector<std::vector<double>>(kStartUpParts + 1),
                                                   std::vector<std::vector<double>>(kStartUpParts + 1)};

    std::vector<TimedRun> runs;
    for (size_t i = 0; i < std::size(programs); ++i) {
        const std::wstring copy = PlaceProgram(scratch, programs[i].path, L"program.exe");
        auto* stamped = i == kStampedBox ? &lengths[0] : i == kCopy ? &lengths[1] : nullptr;
        // copy and stamped are captured by value because they end with each loop pass; stamped
        // points into lengths, which must outlive MeasureInTurn.
        runs.push_back([copy, stamped, stamps, ticksPerMs] {
            if (copy.empty() || (stamped && !stamps)) return -1.0;
            // Cleared before each start, so a part this run does not reach reads 0 rather than the
            // previous run's tick.
            if (stamped) *stamps = {};
            double start = 0;
            const double ms = TimeToFirstBox(copy, copy.substr(0, copy.rfind(L'\\')), &start);
            if (stamped && ms >= 0) {
                // An unstamped part's time falls to the next stamped one. With start 1000, stamps
                // at 1004, none and 1010, and the box seen at 1015, the lengths are 4, -1 and 6,
                // and the rest is 5; the non-negative ones add up to the 15 ms measured.
                double before = start;
                for (int part = 0; part < kStartUpParts; ++part) {
                    const double end = stamps->endTicks[part] / ticksPerMs;
                    (*stamped)[part].push_back(stamps->endTicks[part] ? end - before : -1);
                    if (stamps->endTicks[part]) before = end;
                }
                (*stamped)[kStartUpParts].push_back(start + ms - before);
            }
            return ms;
        });
    }
    const std::vector<double> medians = MeasureInTurn(runs);
    // Unmapped only after the runs, since their lambdas read and clear the stamps through this
    // view.
    if (view) ::UnmapViewOfFile(view);
    for (size_t i = 0; i < medians.size(); ++i)
        parts.Add({programs[i].name, Milliseconds(medians[i]), Ratio(medians[i], medians[0])});
    main.AddRow(Row{"Start-up to the notice box (VelmoraPatch.exe)", Milliseconds(medians[kInstaller]),
                    Milliseconds(medians[0]), Ratio(medians[kInstaller], medians[0]),
                    "CreateProcessW to a visible #32770; floor: minimal_box.exe (one MessageBoxW)"});

    // The median of a part's runs after the warm-up's; negative when it was not stamped.
    const auto medianOf = [](std::vector<double> runsOfPart) {
        // Works on a copy, so lengths stays whole. One negative run marks the entire part as not
        // stamped: {9, 4, 5, 6} gives 5, but {9, 4, -1, 6} gives -1.
        if (!runsOfPart.empty()) runsOfPart.erase(runsOfPart.begin());
        if (runsOfPart.empty() || *std::min_element(runsOfPart.begin(), runsOfPart.end()) < 0) return -1.0;
        return Median(runsOfPart);
    };
    // Index 0 sums the stamped box and index 1 the copy. Clamping at zero keeps the -1 of an
    // unstamped part from being subtracted from the sum.
    double totals[2] = {};
    for (int part = 0; part <= kStartUpParts; ++part) {
        const double box = medianOf(lengths[0][part]), ours = medianOf(lengths[1][part]);
        totals[0] += std::max(box, 0.0);
        totals[1] += std::max(ours, 0.0);
        const char* name =
            part < kStartUpParts ? kStartUpPartNames[part] : "the box shown, until the benchmark sees it";
        steps.Add({name, Milliseconds(ours), box < 0 ? "—" : Milliseconds(box),
                   box < 0 ? "—" : Format("%+.1f ms", ours - box)});
    }
    steps.Add({"sum of the medians", Milliseconds(totals[1]), Milliseconds(totals[0]),
               Format("%+.1f ms", totals[1] - totals[0])});
}

}  // namespace velmora::bench
