// Points Wine's web browser at tests/gui/record-url.sh, so a test can read which address the installer
// opened.
#pragma once

#include <string>
#include <vector>

namespace velmora::gui {

class BrowserRecorder {
   public:
    // Sets HKCU\Software\Wine\WineBrowser "Browsers" to the script and forgets earlier addresses;
    // without a browser, to a program that does not exist, as on a Wine with no browser at all.
    enum class Browser { Recorder, Missing };
    explicit BrowserRecorder(Browser browser = Browser::Recorder);
    bool Ready() const { return ready_; }
    // The addresses the browser was started with so far, oldest first.
    std::vector<std::string> Addresses() const;

   private:
    std::wstring log_;
    bool ready_ = false;
};

}  // namespace velmora::gui
