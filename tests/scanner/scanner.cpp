// A stand-in for real-time antivirus: it watches folders with their subfolders and opens each new
// or changed file the way a scanner does (reading, sharing reading and writing but not deleting)
// for a random time, so that a program writing there meets the holds Windows' own helpers cause.
//
//   velmora_scanner.exe --seed N [--hold MIN MAX] --ready EVENT --stop EVENT --report FILE FOLDER...
//
// Holds last MIN to MAX milliseconds (50 to 1500 unless told), drawn from the seed. Once every
// folder is watched the named event READY is set; once STOP is set, the scanner lets go of every
// file, writes to FILE how many files it held ("held N") and each one's name, and ends.
#include <windows.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "base/owners.h"

namespace {

using velmora::UniqueFile;
using velmora::UniqueHandle;

struct Settings {
    unsigned seed = 1;
    int shortest = 50, longest = 1500;
    std::wstring ready, stop, report;
    std::vector<std::wstring> folders;
};

bool Parse(int argc, wchar_t** argv, Settings& s) {
    for (int i = 1; i < argc; ++i) {
        const std::wstring a = argv[i];
        const bool more = i + 1 < argc;
        if (a == L"--seed" && more) {
            s.seed = static_cast<unsigned>(std::wcstoul(argv[++i], nullptr, 10));
        } else if (a == L"--hold" && i + 2 < argc) {
            s.shortest = std::wcstol(argv[++i], nullptr, 10);
            s.longest = std::wcstol(argv[++i], nullptr, 10);
        } else if (a == L"--ready" && more) {
            s.ready = argv[++i];
        } else if (a == L"--stop" && more) {
            s.stop = argv[++i];
        } else if (a == L"--report" && more) {
            s.report = argv[++i];
        } else {
            s.folders.push_back(a);
        }
    }
    return !s.stop.empty() && !s.folders.empty() && s.shortest >= 0 && s.longest >= s.shortest;
}

// The files held now and all held so far, shared by the watcher and the holding threads.
class Holds {
   public:
    Holds() { ::InitializeCriticalSection(&lock_); }
    ~Holds() { ::DeleteCriticalSection(&lock_); }
    bool Claim(const std::wstring& path) {
        ::EnterCriticalSection(&lock_);
        const bool fresh = now_.insert(path).second;
        ::LeaveCriticalSection(&lock_);
        return fresh;
    }
    void Release(const std::wstring& path, bool held) {
        ::EnterCriticalSection(&lock_);
        now_.erase(path);
        if (held) done_.push_back(path);
        ::LeaveCriticalSection(&lock_);
    }
    std::vector<std::wstring> Done() {
        ::EnterCriticalSection(&lock_);
        std::vector<std::wstring> copy = done_;
        ::LeaveCriticalSection(&lock_);
        return copy;
    }

   private:
    CRITICAL_SECTION lock_;
    std::set<std::wstring> now_;
    std::vector<std::wstring> done_;
};

struct HoldJob {
    std::wstring path;
    int milliseconds;
    Holds* holds;
    HANDLE stop;
};

// A writer that still has the file open without sharing refuses the open. Real-time antivirus
// scans a new file as its writer closes it, before the writer can rename it: the open is tried
// again at once until it goes through (or the file is gone, or two seconds have passed).
DWORD WINAPI HoldFile(void* parameter) {
    HoldJob* job = static_cast<HoldJob*>(parameter);
    UniqueFile file;
    const ULONGLONG start = ::GetTickCount64();
    while (!file && ::GetTickCount64() - start < 2000) {
        file.Reset(::CreateFileW(job->path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file && ::GetLastError() != ERROR_SHARING_VIOLATION) break;
        if (!file) ::Sleep(1);
    }
    const bool held = static_cast<bool>(file);
    // The hold ends early when the scanner is told to stop.
    if (held) ::WaitForSingleObject(job->stop, static_cast<DWORD>(job->milliseconds));
    file.Reset();
    job->holds->Release(job->path, held);
    delete job;
    return 0;
}

struct Watch {
    std::wstring folder;
    UniqueFile directory;
    UniqueHandle event;
    OVERLAPPED overlapped{};
    alignas(DWORD) unsigned char buffer[64 * 1024];

    bool Arm() {
        overlapped = OVERLAPPED{};
        overlapped.hEvent = event.Get();
        return ::ReadDirectoryChangesW(directory.Get(), buffer, sizeof buffer, TRUE,
                                       FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE |
                                           FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_CREATION,
                                       nullptr, &overlapped, nullptr) != 0;
    }
};

void WriteReport(const std::wstring& path, const std::vector<std::wstring>& held) {
    std::wstring text = L"held " + std::to_wstring(held.size()) + L"\n";
    for (const std::wstring& name : held) text += name + L"\n";
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr,
                                           0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), utf8.data(), size, nullptr,
                          nullptr);
    UniqueFile file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    if (file) ::WriteFile(file.Get(), utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    Settings settings;
    if (!Parse(argc, argv, settings)) return 64;
    UniqueHandle stop(::OpenEventW(SYNCHRONIZE, FALSE, settings.stop.c_str()));
    if (!stop) return 2;
    std::mt19937 random(settings.seed);
    std::uniform_int_distribution<int> holdTime(settings.shortest, settings.longest);
    Holds holds;

    std::vector<std::unique_ptr<Watch>> watches;
    for (const std::wstring& folder : settings.folders) {
        auto watch = std::make_unique<Watch>();
        watch->folder = folder;
        watch->directory.Reset(::CreateFileW(
            folder.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr));
        watch->event.Reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        if (!watch->directory || !watch->event || !watch->Arm()) return 3;
        watches.push_back(std::move(watch));
    }
    if (!settings.ready.empty()) {
        UniqueHandle ready(::OpenEventW(EVENT_MODIFY_STATE, FALSE, settings.ready.c_str()));
        if (ready) ::SetEvent(ready.Get());
    }

    std::vector<HANDLE> waited{stop.Get()};
    for (const auto& w : watches) waited.push_back(w->event.Get());
    std::vector<UniqueHandle> holders;
    for (;;) {
        const DWORD which =
            ::WaitForMultipleObjects(static_cast<DWORD>(waited.size()), waited.data(), FALSE, INFINITE);
        if (which == WAIT_OBJECT_0 || which >= WAIT_OBJECT_0 + waited.size()) break;
        Watch& w = *watches[which - WAIT_OBJECT_0 - 1];
        DWORD bytes = 0;
        const bool got = ::GetOverlappedResult(w.directory.Get(), &w.overlapped, &bytes, FALSE);
        ::ResetEvent(w.event.Get());
        for (size_t at = 0; got && bytes > 0;) {
            const auto* info = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(w.buffer + at);
            const bool changed = info->Action == FILE_ACTION_ADDED || info->Action == FILE_ACTION_MODIFIED ||
                                 info->Action == FILE_ACTION_RENAMED_NEW_NAME;
            const std::wstring path =
                w.folder + L"\\" + std::wstring(info->FileName, info->FileNameLength / sizeof(wchar_t));
            const DWORD attributes = ::GetFileAttributesW(path.c_str());
            const bool file =
                attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
            if (changed && file && holds.Claim(path)) {
                auto* job = new HoldJob{path, holdTime(random), &holds, stop.Get()};
                UniqueHandle holder(::CreateThread(nullptr, 64 * 1024, HoldFile, job,
                                                   STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
                if (holder) {
                    holders.push_back(std::move(holder));
                } else {
                    holds.Release(path, false);
                    delete job;
                }
            }
            if (info->NextEntryOffset == 0) break;
            at += info->NextEntryOffset;
        }
        if (!w.Arm()) break;
    }
    for (const UniqueHandle& holder : holders) ::WaitForSingleObject(holder.Get(), INFINITE);
    if (!settings.report.empty()) WriteReport(settings.report, holds.Done());
    return 0;
}
