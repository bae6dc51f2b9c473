// A UserInterface for timing the procedures: no pause, messages answered at once, steps stamped.
#pragma once

#include <string>
#include <vector>

#include "bench/harness.h"
#include "installer/procedure_texts.h"
#include "installer/user_interface.h"

namespace velmora::bench {

struct Stamp {
    std::wstring what;  // a status line, or a mark of the bench's own such as L"(message)"
    double ms;
};

class QuietUi : public UserInterface {
   public:
    QuietUi() = default;

    void ApplySkin() override {}
    void ShowMessage(std::wstring_view text, std::wstring_view caption, UINT icon) override {
        (void)text;
        Mark(L"(message)");
        captions.emplace_back(caption);
        icons.push_back(icon);
    }
    bool AskYesNo(std::wstring_view, std::wstring_view) override { return false; }
    // The procedure's pauses (the status line just shown says "请稍候 …") are not waited; a file
    // held by another program is waited for as in the program: the time counts.
    void Wait(int milliseconds) override {
        if (stamps.empty() || stamps.back().what != text::PauseStatus(milliseconds))
            ::Sleep(static_cast<DWORD>(milliseconds));
    }
    void ShowProgress(std::wstring_view status, int) override { Mark(std::wstring(status)); }
    void HideProgress() override {}
    void BlockShutdown(std::wstring_view) override {}
    void AllowShutdown() override {}
    void ShowWindow() override {}
    void RequestClose() override {}
    bool RestartAsAdministrator(Procedure) override { return false; }
    bool RestartedCopyDone() override { return false; }
    bool IsElevated() override { return false; }

    void Mark(std::wstring what) { stamps.push_back({std::move(what), NowMs()}); }
    // One message, with this caption and the information icon: the procedure went through.
    bool EndedWith(const wchar_t* caption) const {
        return captions.size() == 1 && captions[0] == caption && icons[0] == MB_ICONINFORMATION;
    }

    std::vector<Stamp> stamps;
    std::vector<std::wstring> captions;
    std::vector<UINT> icons;
};

}  // namespace velmora::bench
