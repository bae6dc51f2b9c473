// A stand-in test program for the checks of tests/wine-run.sh: it ends the ways a test program
// can end under Wine, chosen by its first argument.
//   pass | fail                  GoogleTest's summary of a passed or failed run, exit 0 or 1
//   crash-after-pass MARKER      the passed summary, then an access violation while exiting
//                                (the first time only: once MARKER exists it exits cleanly)
//   crash                        an access violation before any summary
//   linger MARKER                starts a copy of itself that keeps the output open for 10 s
//                                and then writes MARKER; this one ends at once
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

void CrashNow() {
    std::fflush(stdout);
    *static_cast<volatile int*>(nullptr) = 1;
}

bool Exists(const wchar_t* path) { return ::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

void Touch(const wchar_t* path) {
    HANDLE file = ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
}

int StartLingeringCopy(const wchar_t* marker) {
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" linger-child \"" + marker + L"\"";
    STARTUPINFOW start{sizeof start};
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start,
                          &process))
        return 2;
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    std::printf("started a copy that keeps the output open\n");
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    const wchar_t* marker = argc > 2 ? argv[2] : L"";
    if (mode == L"pass" || mode == L"crash-after-pass") {
        std::printf("[==========] 1 test from 1 test suite ran. (1 ms total)\n[  PASSED  ] 1 test.\n");
        if (mode == L"crash-after-pass" && !Exists(marker)) {
            Touch(marker);
            CrashNow();
        }
        return 0;
    }
    if (mode == L"fail") {
        std::printf("[  PASSED  ] 0 tests.\n[  FAILED  ] 1 test, listed below:\n");
        return 1;
    }
    if (mode == L"crash") CrashNow();
    if (mode == L"linger") return StartLingeringCopy(marker);
    if (mode == L"linger-child") {
        ::Sleep(10000);
        Touch(marker);
        return 0;
    }
    return 3;
}
