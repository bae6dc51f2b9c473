// ScannerRun: the scanner as a child process, told when to stop by a named event.
#include "tests/support/scanner_run.h"

#include <windows.h>

#include "tests/support/files.h"
#include "tests/support/text.h"

namespace velmora::support {

// Runs the scanner as a child process steered by two named events, one it sets when ready and one
// that asks it to end. The constructor creates both before the process starts, so the names on its
// command line already exist. Stop signals the end, waits, and only then reads the report into
// held_. If starting fails, process_ stays empty and Stop returns an empty list.
ScannerRun::ScannerRun(const std::wstring& program, const std::wstring& folder, const std::wstring& report,
                       unsigned seed, int shortest, int longest)
    : report_(report) {
    static LONG runs = 0;
    // Process id plus a counter, such as 1234-1, keeps the event names of parallel and repeated
    // runs apart.
    const std::wstring tag =
        std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(::InterlockedIncrement(&runs));
    const std::wstring readyName = L"Local\\velmora-scanner-ready-" + tag;
    const std::wstring stopName = L"Local\\velmora-scanner-stop-" + tag;
    ready_.Reset(::CreateEventW(nullptr, TRUE, FALSE, readyName.c_str()));
    stop_.Reset(::CreateEventW(nullptr, TRUE, FALSE, stopName.c_str()));
    std::wstring command = L"\"" + program + L"\" --seed " + std::to_wstring(seed) + L" --hold " +
                           std::to_wstring(shortest) + L" " + std::to_wstring(longest) + L" --ready " +
                           readyName + L" --stop " + stopName + L" --report \"" + report_ + L"\" \"" +
                           folder + L"\"";
    STARTUPINFOW startup{sizeof startup};
    PROCESS_INFORMATION started{};
    if (!ready_ || !stop_ ||
        !::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                          nullptr, &startup, &started))
        return;
    process_.Reset(started.hProcess);
    UniqueHandle thread(started.hThread);
    // The ready event comes first, so it wins when both are signalled; an early exit or 20 seconds
    // without either leaves watching_ false.
    const HANDLE either[] = {ready_.Get(), process_.Get()};
    watching_ = ::WaitForMultipleObjects(2, either, FALSE, 20000) == WAIT_OBJECT_0;
}

std::vector<std::wstring> ScannerRun::Stop() {
    // A second call, as from the destructor, returns the list already read.
    if (!process_) return held_;
    ::SetEvent(stop_.Get());
    if (::WaitForSingleObject(process_.Get(), 20000) != WAIT_OBJECT_0) ::TerminateProcess(process_.Get(), 1);
    process_.Reset();
    // "held N", then one name a line.
    const std::wstring report = WideFromUtf8(ReadWholeFileAsText(report_));
    for (size_t start = report.find(L'\n'); start != std::wstring::npos;) {
        const size_t end = report.find(L'\n', start + 1);
        // Only names ended by a line break count: "held 2\na\nb\n" gives a and b.
        if (end == std::wstring::npos) break;
        held_.push_back(report.substr(start + 1, end - start - 1));
        start = end;
    }
    return held_;
}

}  // namespace velmora::support
