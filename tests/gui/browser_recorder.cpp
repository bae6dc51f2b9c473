// Points Wine's web browser at tests/gui/record-url.sh, so a test can read which address the installer
// opened.
#include "tests/gui/browser_recorder.h"

#include <windows.h>

#include "base/owners.h"
#include "tests/gui/driver.h"

namespace velmora::gui {

// The log is in drive C: of the test's own prefix (record-url.sh), not among the artifacts, which
// the tests running side by side on other desktops share.
BrowserRecorder::BrowserRecorder(Browser browser) : log_(L"C:\\forum-url.log") {
    ::DeleteFileW(log_.c_str());
    if (::GetFileAttributesW(log_.c_str()) != INVALID_FILE_ATTRIBUTES) return;
    // winebrowser reads a comma-separated list of Unix programs and starts the first that runs
    // with the address as its one argument.
    const std::wstring script = browser == Browser::Recorder ? WideFromUtf8(VELMORA_URL_RECORDER_UNIX_PATH)
                                                             : L"/nonexistent/velmora-no-browser";
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\WineBrowser", 0, nullptr, 0, KEY_SET_VALUE,
                          nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    ready_ = ::RegSetValueExW(key, L"Browsers", 0, REG_SZ, reinterpret_cast<const BYTE*>(script.c_str()),
                              static_cast<DWORD>((script.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    ::RegCloseKey(key);
}

std::vector<std::string> BrowserRecorder::Addresses() const {
    std::vector<std::string> lines;
    UniqueFile file(::CreateFileW(log_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return lines;
    std::string text(64 * 1024, '\0');
    DWORD read = 0;
    if (!::ReadFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &read, nullptr)) return lines;
    text.resize(read);
    std::size_t begin = 0;
    for (std::size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1)
        lines.push_back(text.substr(begin, end - begin));
    return lines;
}

}  // namespace velmora::gui
