// Starts a program, polls for its first visible "#32770" window, clicks it away and ends it.
#include "bench/start_up_case.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "base/owners.h"

namespace velmora::bench {

namespace {

// Times programs from their launch until a visible dialog-class window of their own process
// appears. AddStartUpRow copies each program into its own scratch folder and hands MeasureInTurn
// one closure per copy; a run goes through TimeToFirstBox, which polls with VisibleBoxOf, closes
// the box and ends the process. A failed copy travels as an empty path and a failed run as a
// negative time.
constexpr double kBoxTimeoutMs = 20000;

struct BoxSearch {
    DWORD processId;
    HWND box = nullptr;
};

BOOL CALLBACK FindBoxOfProcess(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<BoxSearch*>(param);
    DWORD processId = 0;
    ::GetWindowThreadProcessId(window, &processId);
    // TRUE keeps the enumeration going, so a box that exists but is still hidden is left for a
    // later poll.
    if (processId != search->processId || !::IsWindowVisible(window)) return TRUE;
    // Longer class names are cut to 15 characters, which still cannot equal the six of "#32770".
    wchar_t windowClass[16] = {};
    ::GetClassNameW(window, windowClass, 16);
    if (std::wstring_view(windowClass) != L"#32770") return TRUE;
    search->box = window;
    // FALSE stops EnumWindows at the first match and makes it return zero, which is why the result
    // is read from the search struct instead.
    return FALSE;
}

HWND VisibleBoxOf(DWORD processId) {
    BoxSearch search{processId};
    ::EnumWindows(FindBoxOfProcess, reinterpret_cast<LPARAM>(&search));
    return search.box;
}

// Milliseconds from CreateProcessW to the box being visible; negative when none came.
double TimeToFirstBox(const std::wstring& program, const std::wstring& folder) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // CreateProcessW may write into its command line, so it gets a buffer of its own; the quotes
    // keep a path with spaces as one argument.
    std::wstring commandLine = L"\"" + program + L"\"";
    const double start = NowMs();
    if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          folder.c_str(), &startup, &info)) {
        Say("cannot start %s (error %lu)", Utf8(program).c_str(), ::GetLastError());
        return -1;
    }
    UniqueHandle process(info.hProcess), thread(info.hThread);

    HWND box = nullptr;
    double ms = -1;
    // The wait ends with the box, the exit of the process or the timeout. The window is looked for
    // before the exit check, and the sleep between polls limits how finely the time is known.
    while (NowMs() - start < kBoxTimeoutMs) {
        if ((box = VisibleBoxOf(info.dwProcessId))) {
            ms = NowMs() - start;
            break;
        }
        if (::WaitForSingleObject(process.Get(), 0) == WAIT_OBJECT_0) break;
        ::Sleep(1);
    }
    if (box) {
        // The box goes the way the user closes it; what the program does next is not measured.
        ::PostMessageW(::GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
        // The box gets up to two seconds to close. The process is then ended either way and waited
        // for, so that its shutdown does not run into the next measurement.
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
    // NewFolder reports failure as an empty string, and testing that first keeps the copy from
    // going to the root of the current drive.
    if (folder.empty() || !::CopyFileW(program.c_str(), copy.c_str(), FALSE)) {
        Say("cannot copy %s into %s", Utf8(program).c_str(), Utf8(folder).c_str());
        return {};
    }
    const char scene[] = "scene archive";
    WriteWholeFile(folder + L"\\Scene.pck", std::as_bytes(std::span(scene)));
    return copy;
}

}  // namespace

void AddStartUpRow(ScratchRoot& scratch, const std::wstring& installer, const std::wstring& minimalBox,
                   Table& main, Table& parts) {
    Say("start-up");
    // Dropping four characters turns "minimal_box.exe" into "minimal_box", to which the suffixes
    // below are added. The minimum keeps the subtraction from wrapping on a shorter path.
    const std::wstring stem =
        minimalBox.substr(0, minimalBox.size() - std::min<size_t>(minimalBox.size(), 4));
    struct Program {
        const char* name;
        std::wstring path;
    };
    // Order matters: the first entry is the floor that the ratios divide by, and the last must be
    // the installer, because kInstaller is taken from the array's size.
    const Program programs[] = {
        {"minimal box (one MessageBoxW)", minimalBox},
        {"+ the installer's DLLs (ole32, shell32) and OleInitialize", stem + L"_dlls.exe"},
        {"+ the installer's manifest (common controls 6)", stem + L"_manifest.exe"},
        {"+ all the installer's resources (manifest, icon, picture, payload)", stem + L"_resources.exe"},
        {"the same, sections page-aligned in the file (--file-alignment 4096)", stem + L"_aligned.exe"},
        {"VelmoraPatch.exe", installer},
    };
    constexpr size_t kInstaller = std::size(programs) - 1;
    std::vector<TimedRun> runs;
    for (const Program& program : programs) {
        const std::wstring copy = PlaceProgram(scratch, program.path, L"program.exe");
        // The path is captured by value because the closure runs after this loop pass has ended.
        runs.push_back([copy] {
            if (copy.empty()) return -1.0;
            return TimeToFirstBox(copy, copy.substr(0, copy.rfind(L'\\')));
        });
    }
    const std::vector<double> medians = MeasureInTurn(runs);
    for (size_t i = 0; i < medians.size(); ++i)
        parts.Add({programs[i].name, Milliseconds(medians[i]), Ratio(medians[i], medians[0])});
    main.AddRow(Row{"Start-up to the notice box (VelmoraPatch.exe)", Milliseconds(medians[kInstaller]),
                    Milliseconds(medians[0]), Ratio(medians[kInstaller], medians[0]),
                    "CreateProcessW to a visible #32770; floor: minimal_box.exe (one MessageBoxW)"});
}

}  // namespace velmora::bench
