// The program's size besides its payload, and an install's peak private memory in a child process.
#include "bench/memory_case.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "base/owners.h"
#include "bench/file_cases.h"
#include "bench/quiet_ui.h"
#include "installer/install.h"
#include "installer/procedure_texts.h"
#include "installer/run_directory.h"
#include "payload/catalogue.h"

namespace velmora::bench {

namespace {

struct MemoryFigures {
    SIZE_T privateBytes = 0;
    SIZE_T peakPagefile = 0;
};

// The private bytes are PagefileUsage, the process's private commit: Windows gives the same
// figure as PrivateUsage, while Wine 8 leaves PrivateUsage 0 and gives the anonymous memory in
// use (RssAnon) here.
MemoryFigures CurrentMemory() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters);
    return {counters.PagefileUsage, counters.PeakPagefileUsage};
}

// Wine reports PeakPagefileUsage as the current figure, not a peak: a thread samples the
// private bytes every millisecond while the install runs, and the larger of the two counts.
struct Sampler {
    std::atomic<bool> stop{false};
    std::atomic<SIZE_T> highest{0};
};

DWORD WINAPI SampleMemory(void* param) {
    auto* sampler = static_cast<Sampler*>(param);
    while (!sampler->stop) {
        const SIZE_T now = CurrentMemory().privateBytes;
        if (now > sampler->highest) sampler->highest = now;
        ::Sleep(1);
    }
    return 0;
}

size_t PayloadBytes() {
    size_t total = 0;
    for (PayloadId id : kAllPayloadIds) total += PayloadCatalogue::Get(id).bytes.size();
    return total;
}

// Added private bytes at the install's peak in a child process; negative when it failed.
double InstallPeakInChild(ScratchRoot& scratch, double& before) {
    const GameFolder folder = PrepareGameFolder(scratch);
    const std::wstring report = folder.root + L"\\memory.txt";
    const std::wstring self = OwnProgramPath();
    std::wstring commandLine = L"\"" + self + L"\" " + kInstallChildSwitch + L" \"" + folder.root + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(self.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &info))
        return -1;
    UniqueHandle process(info.hProcess), thread(info.hThread);
    DWORD exitCode = 1;
    if (::WaitForSingleObject(process.Get(), 60000) != WAIT_OBJECT_0 ||
        !::GetExitCodeProcess(process.Get(), &exitCode) || exitCode != 0) {
        ::TerminateProcess(process.Get(), 1);
        return -1;
    }
    const std::vector<std::byte> bytes = ReadWholeFile(report);
    RemoveTree(folder.root);
    unsigned long long start = 0, peak = 0;
    const std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (std::sscanf(text.c_str(), "%llu %llu", &start, &peak) != 2) return -1;
    before = static_cast<double>(start);
    return static_cast<double>(peak) - static_cast<double>(start);
}

}  // namespace

int RunInstallChild(const std::wstring& root) {
    const GameFolder folder = GameFolderAt(root);
    // The install's shortcut needs COM, as in the program, before the first figure is taken.
    const ComInitialization com;
    QuietUi ui;
    const MemoryFigures before = CurrentMemory();
    Sampler sampler;
    sampler.highest = before.privateBytes;
    UniqueHandle thread(::CreateThread(nullptr, 0, SampleMemory, &sampler, 0, nullptr));
    InstallTranslation(folder.game, folder.desktop, ui);
    sampler.stop = true;
    if (thread) ::WaitForSingleObject(thread.Get(), INFINITE);
    const MemoryFigures after = CurrentMemory();
    const SIZE_T peak = std::max({sampler.highest.load(), after.peakPagefile, after.privateBytes});
    const std::string line = Format("%llu %llu\n", static_cast<unsigned long long>(before.privateBytes),
                                    static_cast<unsigned long long>(peak));
    if (!WriteWholeFile(root + L"\\memory.txt", std::as_bytes(std::span(line.data(), line.size())))) return 2;
    return ui.EndedWith(text::kInstallDone.caption) ? 0 : 3;
}

void AddSizeAndMemoryRows(ScratchRoot& scratch, const std::wstring& installer, Table& main) {
    Say("size and memory");
    const double payload = static_cast<double>(PayloadBytes());
    const long long program = FileSize(installer);
    const double own = program >= 0 ? static_cast<double>(program) - payload : -1;
    main.AddRow(
        Row{"Program file besides the payload", own >= 0 ? Kilobytes(own) : "missing",
            Kilobytes(payload) + " payload", Ratio(own, payload),
            program >= 0 ? Format("VelmoraPatch.exe is %.0f KB", program / 1024.0) : Utf8(installer)});

    std::vector<double> added;
    double before = 0;
    for (int i = 0; i < 3; ++i) {
        const double bytes = InstallPeakInChild(scratch, before);
        if (bytes < 0) {
            added.clear();
            break;
        }
        added.push_back(bytes);
    }
    const double peak = added.empty() ? -1 : Median(added);
    main.AddRow(Row{
        "Install: private memory added at its peak", peak >= 0 ? Kilobytes(peak) : "failed",
        Kilobytes(payload) + " payload", Ratio(peak, payload),
        peak >= 0 ? Format("child process, %.0f KB private before the install; median of 3", before / 1024)
                  : "the child install failed"});
}

}  // namespace velmora::bench
