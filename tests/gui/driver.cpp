// Drives the installer from inside Wine: starts its process, watches its windows, presses keys and buttons.
#include "tests/gui/driver.h"

#include <winternl.h>

#include "app/control_ids.h"
#include "tests/support/files.h"

namespace velmora::gui {

namespace {

constexpr wchar_t kBoxClass[] = L"#32770";
constexpr UINT kMessageTimeoutMs = 2000;

struct Collected {
    DWORD processId;
    std::vector<HWND> windows;
};

BOOL CALLBACK CollectWindowOfProcess(HWND window, LPARAM param) {
    auto* collected = reinterpret_cast<Collected*>(param);
    DWORD processId = 0;
    ::GetWindowThreadProcessId(window, &processId);
    if (processId == collected->processId) collected->windows.push_back(window);
    return TRUE;
}

using UniqueWindow = UniqueHandleOf<HandleTraits<HWND, ::DestroyWindow>>;

// A hidden window of the driver's own for the driver's whole run. Under Wine 10, without it, a
// program the driver started after the one before had ended (the only process with windows)
// died at its first window with X's BadWindow on X_CreateWindow, naming a window of the run
// before; with it every start finds the desktop as the first one did. Wine 8 is the same with
// or without it.
void KeepADriverWindow() {
    static const UniqueWindow window(::CreateWindowExW(0, L"STATIC", L"velmora test driver", WS_POPUP, 0, 0,
                                                       1, 1, nullptr, nullptr, nullptr, nullptr));
}

// WM_GETTEXT across processes with a time limit, so a hung installer cannot hang the driver.
std::wstring TextOf(HWND window) {
    DWORD_PTR length = 0;
    if (!::SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kMessageTimeoutMs, &length))
        return L"";
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!::SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                               SMTO_ABORTIFHUNG, kMessageTimeoutMs, &copied))
        return L"";
    text.resize(copied);
    return text;
}

bool SendInputs(std::vector<INPUT>& inputs) {
    return ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}

INPUT KeyInput(WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

bool BringToFront(HWND top) {
    const ULONGLONG start = ::GetTickCount64();
    while (::GetForegroundWindow() != top) {
        if (::GetTickCount64() - start > kTimeoutMs) return false;
        ::SetForegroundWindow(top);
        ::Sleep(5);
    }
    return true;
}

// Where the process parameters keep the current directory (a UNICODE_STRING) in a 32-bit process.
constexpr SIZE_T kCurrentDirectoryOffset = 0x24;

}  // namespace

std::wstring WindowsPathOfUnix(std::string_view unixPath) {
    std::wstring path = L"Z:" + WideFromUtf8(unixPath);
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

namespace {

BOOL CALLBACK NoteWaitingChild(HWND child, LPARAM waits) {
    if (::GetUpdateRect(child, nullptr, FALSE)) *reinterpret_cast<bool*>(waits) = true;
    return TRUE;
}

bool WaitsToBePainted(HWND top) {
    bool waits = ::GetUpdateRect(top, nullptr, FALSE) != FALSE;
    if (!waits) ::EnumChildWindows(top, NoteWaitingChild, reinterpret_cast<LPARAM>(&waits));
    return waits;
}

}  // namespace

void WaitUntilPainted(HWND top) {
    const ULONGLONG start = ::GetTickCount64();
    while (WaitsToBePainted(top) && ::GetTickCount64() - start < kTimeoutMs) ::Sleep(20);
}

std::wstring InstallerProgram() { return WindowsPathOfUnix(VELMORA_INSTALLER_UNIX_PATH); }

std::string ReadWhole(const std::wstring& path) { return support::ReadWholeFileAsText(path); }

std::string PayloadFile(std::string_view name) {
    return ReadWhole(WindowsPathOfUnix(std::string(VELMORA_PAYLOAD_UNIX_DIR) + "/" + std::string(name)));
}

// Each Wine's pass has a folder of its own (VELMORA_ARTIFACTS_DIR, scripts/wine-env.sh): the
// passes run at the same time, and their tests take pictures of the same names.
std::string ArtifactsUnixDir() {
    wchar_t dir[1024] = L"";
    const DWORD length = ::GetEnvironmentVariableW(L"VELMORA_ARTIFACTS_DIR", dir, 1024);
    return length > 0 && length < 1024 ? Utf8(dir) : std::string(VELMORA_ARTIFACTS_UNIX_DIR);
}

std::wstring ArtifactPath(std::wstring_view name) {
    return WindowsPathOfUnix(ArtifactsUnixDir()) + L"\\" + std::wstring(name);
}

std::wstring WindowText(HWND window) {
    wchar_t text[512] = L"";
    ::GetWindowTextW(window, text, 512);
    return text;
}

std::wstring WindowClass(HWND window) {
    wchar_t name[256] = L"";
    ::GetClassNameW(window, name, 256);
    return name;
}

std::wstring MessageBoxText(HWND box) {
    HWND text = ::GetDlgItem(box, 0xFFFF);
    return text ? TextOf(text) : L"";
}

RECT ScreenRect(HWND window) {
    RECT rect{};
    ::GetWindowRect(window, &rect);
    return rect;
}

RECT ClientScreenRect(HWND window) {
    RECT rect{};
    ::GetClientRect(window, &rect);
    POINT topLeft{0, 0};
    ::ClientToScreen(window, &topLeft);
    ::OffsetRect(&rect, topLeft.x, topLeft.y);
    return rect;
}

RECT RectInParentClient(HWND child) {
    RECT rect = ScreenRect(child);
    ::MapWindowPoints(HWND_DESKTOP, ::GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

bool PressKey(HWND top, WORD key, bool withShift) {
    if (!BringToFront(top)) return false;
    std::vector<INPUT> inputs;
    if (withShift) inputs.push_back(KeyInput(VK_SHIFT, false));
    inputs.push_back(KeyInput(key, false));
    inputs.push_back(KeyInput(key, true));
    if (withShift) inputs.push_back(KeyInput(VK_SHIFT, true));
    return SendInputs(inputs);
}

// Under Wine the X server reports the pointer where it was when a window first appears, a moment
// later, and that moves the system's pointer back; so the press and release carry their own place.
bool ClickWithMouse(HWND top, HWND control) {
    if (!BringToFront(top)) return false;
    const RECT rect = ScreenRect(control);
    const POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    std::vector<INPUT> inputs(3);
    for (INPUT& input : inputs) {
        input.type = INPUT_MOUSE;
        // The 0..65535 scale of the primary screen; +1 so the value maps back to the same pixel.
        input.mi.dx = ::MulDiv(centre.x, 65536, ::GetSystemMetrics(SM_CXSCREEN)) + 1;
        input.mi.dy = ::MulDiv(centre.y, 65536, ::GetSystemMetrics(SM_CYSCREEN)) + 1;
        input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    }
    inputs[1].mi.dwFlags |= MOUSEEVENTF_LEFTDOWN;
    inputs[2].mi.dwFlags |= MOUSEEVENTF_LEFTUP;
    return SendInputs(inputs);
}

void PostButtonClick(HWND button) { ::PostMessageW(button, BM_CLICK, 0, 0); }

void ParkMousePointer() { ::SetCursorPos(0, 0); }

// ---- InstallerRun --------------------------------------------------------------------------

InstallerRun::InstallerRun(const std::wstring& program, const std::wstring& workingDirectory,
                           const std::wstring& arguments, HANDLE standardError) {
    KeepADriverWindow();
    job_.Reset(::CreateJobObjectW(nullptr, nullptr));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (job_)
        ::SetInformationJobObject(job_.Get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);

    std::wstring commandLine = L"\"" + program + L"\"";
    if (!arguments.empty()) commandLine += L" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (standardError) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdError = standardError;
    }
    PROCESS_INFORMATION info{};
    ::QueryPerformanceCounter(&startCount_);
    if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, standardError != nullptr,
                          CREATE_SUSPENDED, nullptr, workingDirectory.c_str(), &startup, &info)) {
        startError_ = ::GetLastError();
        return;
    }
    process_.Reset(info.hProcess);
    thread_.Reset(info.hThread);
    processId_ = info.dwProcessId;
    threadId_ = info.dwThreadId;
    if (job_) ::AssignProcessToJobObject(job_.Get(), process_.Get());
    ::ResumeThread(thread_.Get());
}

InstallerRun::~InstallerRun() {
    if (process_ && ::WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT) {
        ::TerminateProcess(process_.Get(), 99);
        ::WaitForSingleObject(process_.Get(), static_cast<DWORD>(kTimeoutMs));
    }
}

std::vector<HWND> InstallerRun::TopLevelWindows() const {
    Collected collected{processId_, {}};
    ::EnumWindows(CollectWindowOfProcess, reinterpret_cast<LPARAM>(&collected));
    return collected.windows;
}

// Closings are noted before showings of the same look, so a box that is still up when the main
// window appears shows up in the events as "main window shown" before "box closed".
void InstallerRun::Observe() {
    if (!process_ || ended_) return;

    const auto noteClosedBoxes = [this] {
        for (auto it = boxesUp_.begin(); it != boxesUp_.end();) {
            if (::IsWindow(it->first) && ::IsWindowVisible(it->first)) {
                ++it;
                continue;
            }
            Note("box closed: " + it->second);
            it = boxesUp_.erase(it);
        }
    };
    noteClosedBoxes();
    if (mainWindowUp_ && !(::IsWindow(mainWindow_) && ::IsWindowVisible(mainWindow_))) {
        Note("main window closed");
        mainWindowUp_ = false;
    }
    std::erase_if(otherWindowsUp_, [](HWND w) { return !(::IsWindow(w) && ::IsWindowVisible(w)); });
    if (mainWindow_ && !::IsWindow(mainWindow_)) mainWindow_ = nullptr;

    for (HWND window : TopLevelWindows()) {
        const std::wstring windowClass = WindowClass(window);
        if (windowClass == VELMORA_WINDOW_CLASS) mainWindow_ = window;
        if (!::IsWindowVisible(window)) continue;
        if (windowClass == kBoxClass) {
            if (boxesUp_.contains(window)) continue;
            if (boxesSeen_.empty()) {
                LARGE_INTEGER now, frequency;
                ::QueryPerformanceCounter(&now);
                ::QueryPerformanceFrequency(&frequency);
                secondsToFirstBox_ = static_cast<double>(now.QuadPart - startCount_.QuadPart) /
                                     static_cast<double>(frequency.QuadPart);
            }
            const std::string caption = Utf8(WindowText(window));
            boxesUp_[window] = caption;
            boxesSeen_.push_back({window, caption, Utf8(MessageBoxText(window))});
            Note("box shown: " + caption);
        } else if (windowClass == VELMORA_WINDOW_CLASS) {
            // The boxes are looked at again now that the main window is seen up: one that the
            // program closed after the first look, and before it showed the window, went first.
            if (!mainWindowUp_) {
                noteClosedBoxes();
                Note("main window shown");
            }
            mainWindowUp_ = true;
        } else if (otherWindowsUp_.insert(window).second) {
            Note("window shown: " + Utf8(windowClass));
        }
    }

    if (::WaitForSingleObject(process_.Get(), 0) == WAIT_OBJECT_0) {
        // Windows of a process that has just ended can linger a moment under Wine; for the user
        // they went with it.
        for (const auto& [box, caption] : boxesUp_) Note("box closed: " + caption);
        boxesUp_.clear();
        if (mainWindowUp_) Note("main window closed");
        mainWindowUp_ = false;
        ended_ = true;
        Note("process ended");
    }
}

std::string InstallerRun::EventsText() const {
    std::string text;
    for (const std::string& event : events_) text += "\n  " + event;
    return text.empty() ? "(none)" : text;
}

HWND InstallerRun::WaitForBox() {
    HWND box = nullptr;
    WaitUntil([&] {
        for (auto seen = boxesSeen_.rbegin(); seen != boxesSeen_.rend() && !box; ++seen)
            if (boxesUp_.contains(seen->window)) box = seen->window;
        return box != nullptr || ended_;
    });
    return box;
}

HWND InstallerRun::WaitForMainWindow() {
    return WaitUntil([&] { return mainWindowUp_ || ended_; }) && mainWindowUp_ ? mainWindow_ : nullptr;
}

bool InstallerRun::WaitForExit() {
    return WaitUntil([&] { return ended_; });
}

bool InstallerRun::WaitForFocusOtherThan(HWND previous) {
    return WaitUntil([&] { return Focus() != previous || ended_; }) && !ended_;
}

HWND InstallerRun::Focus() const {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return ::GetGUIThreadInfo(threadId_, &info) ? info.hwndFocus : nullptr;
}

DWORD InstallerRun::ExitCode() const {
    DWORD code = STILL_ACTIVE;
    if (process_) ::GetExitCodeProcess(process_.Get(), &code);
    return code;
}

std::wstring InstallerRun::CurrentDirectory() const {
    PROCESS_BASIC_INFORMATION basic{};
    if (::NtQueryInformationProcess(process_.Get(), ProcessBasicInformation, &basic, sizeof basic, nullptr) !=
        0)
        return L"";
    PEB peb{};
    if (!::ReadProcessMemory(process_.Get(), basic.PebBaseAddress, &peb, sizeof peb, nullptr)) return L"";
    UNICODE_STRING directory{};
    const auto* where = reinterpret_cast<const BYTE*>(peb.ProcessParameters) + kCurrentDirectoryOffset;
    if (!::ReadProcessMemory(process_.Get(), where, &directory, sizeof directory, nullptr)) return L"";
    std::wstring text(directory.Length / sizeof(wchar_t), L'\0');
    if (!::ReadProcessMemory(process_.Get(), directory.Buffer, text.data(), directory.Length, nullptr))
        return L"";
    return text;
}

HWND WaitForBoxCaptioned(InstallerRun& run, const std::string& caption, ULONGLONG timeoutMs) {
    HWND box = nullptr;
    run.WaitUntil(
        [&] {
            for (const auto& seen : run.BoxesSeen())
                if (seen.caption == caption && ::IsWindowVisible(seen.window)) box = seen.window;
            return box != nullptr;
        },
        timeoutMs);
    return box;
}

}  // namespace velmora::gui
