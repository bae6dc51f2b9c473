// Drives the installer from inside Wine: starts its process, watches its windows, presses keys and buttons.
#pragma once

#include <windows.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/owners.h"
#include "tests/support/text.h"

namespace velmora::gui {

// Every wait of the driver gives up after this long, so a hang fails the test instead of blocking it.
inline constexpr ULONGLONG kTimeoutMs = 10000;

using support::Utf8;
using support::WideFromUtf8;
// "/a/b" as Wine's drive Z: sees it: "Z:\a\b".
std::wstring WindowsPathOfUnix(std::string_view unixPath);
// The installer that the build made, the build's artifacts folder of this Wine (as a Unix path)
// and a file in it.
std::wstring InstallerProgram();
std::string ArtifactsUnixDir();
std::wstring ArtifactPath(std::wstring_view name);
// A whole file's bytes ("" when it cannot be read), and those of a payload input of the build.
std::string ReadWhole(const std::wstring& path);
std::string PayloadFile(std::string_view name);

std::wstring WindowText(HWND window);
std::wstring WindowClass(HWND window);
// The text of a message box: its static control has the id 0xFFFF.
std::wstring MessageBoxText(HWND box);
RECT ScreenRect(HWND window);
RECT ClientScreenRect(HWND window);
// A child's rectangle in its parent's client coordinates.
RECT RectInParentClient(HWND child);
// Waits (up to the driver's timeout) until neither `top` nor any of its children waits for its
// WM_PAINT. A window shown but not yet painted, which a loaded machine leaves so for a while,
// looks settled to CaptureSettled: two pictures of its blank face in a row are the same.
void WaitUntilPainted(HWND top);

// Input as a user gives it. The keys go to the foreground window, so these first bring `top` to the front.
bool PressKey(HWND top, WORD key, bool withShift = false);
bool ClickWithMouse(HWND top, HWND control);
// BM_CLICK, posted so that a button whose click opens a modal box does not block the driver.
void PostButtonClick(HWND button);
// The mouse pointer out of the way of every window, so no button is drawn hot in a screenshot.
void ParkMousePointer();

// One run of the installer program. The driver looks at the process's top-level windows again and
// again (Observe) and notes every change as an event, in the order seen:
//   "box shown: <caption>", "box closed: <caption>", "main window shown", "main window closed",
//   "window shown: <class>", "process ended".
// The destructor ends a process that is still running, so a failed test leaves nothing behind.
class InstallerRun {
   public:
    // `arguments` follow the quoted program name on the command line; `standardError`, when
    // given, is an inheritable handle the installer gets as its standard error.
    InstallerRun(const std::wstring& program, const std::wstring& workingDirectory,
                 const std::wstring& arguments = L"", HANDLE standardError = nullptr);
    ~InstallerRun();
    InstallerRun(const InstallerRun&) = delete;
    InstallerRun& operator=(const InstallerRun&) = delete;

    bool Started() const { return static_cast<bool>(process_); }
    DWORD StartError() const { return startError_; }

    void Observe();
    const std::vector<std::string>& Events() const { return events_; }
    std::string EventsText() const;

    // Each wait observes until its condition holds; it returns null/false after kTimeoutMs.
    HWND WaitForBox();
    HWND WaitForMainWindow();
    bool WaitForExit();
    bool WaitForFocusOtherThan(HWND previous);
    template <typename Condition>
    bool WaitUntil(Condition done, ULONGLONG timeoutMs = kTimeoutMs) {
        const ULONGLONG start = ::GetTickCount64();
        for (;;) {
            Observe();
            if (done()) return true;
            if (::GetTickCount64() - start > timeoutMs) return false;
            ::Sleep(1);
        }
    }

    // Every message box seen so far, with the caption and text it had when it came up.
    struct Box {
        HWND window;
        std::string caption;
        std::string text;
    };
    const std::vector<Box>& BoxesSeen() const { return boxesSeen_; }
    // The main window, shown or not (null while it does not exist).
    HWND MainWindow() const { return mainWindow_; }
    // The window with the keyboard focus on the installer's thread.
    HWND Focus() const;
    bool Ended() const { return ended_; }
    DWORD ExitCode() const;
    // The installer's current directory, read from its process parameters.
    std::wstring CurrentDirectory() const;
    // Seconds from just before CreateProcessW to the first sight of a message box (0 when none yet).
    double SecondsToFirstBox() const { return secondsToFirstBox_; }

    // Every top-level window of the installer's process, hidden ones included.
    std::vector<HWND> TopLevelWindows() const;

   private:
    void Note(std::string event) { events_.push_back(std::move(event)); }

    UniqueHandle job_;  // ends the installer should the driver itself die
    UniqueHandle process_;
    UniqueHandle thread_;
    DWORD processId_ = 0;
    DWORD threadId_ = 0;
    DWORD startError_ = 0;
    LARGE_INTEGER startCount_{};
    double secondsToFirstBox_ = 0;

    std::vector<std::string> events_;
    std::map<HWND, std::string> boxesUp_;  // box → caption
    std::vector<Box> boxesSeen_;
    std::set<HWND> otherWindowsUp_;
    HWND mainWindow_ = nullptr;
    bool mainWindowUp_ = false;
    bool ended_ = false;
};

// A box of the run with that caption that is up now, waited for; null after the time limit.
HWND WaitForBoxCaptioned(InstallerRun& run, const std::string& caption, ULONGLONG timeoutMs = 30000);

}  // namespace velmora::gui
