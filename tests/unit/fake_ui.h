// A UserInterface that records what a procedure says and lets a test act at each point.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "installer/user_interface.h"

namespace velmora::testing {

struct ShownMessage {
    std::wstring text;
    std::wstring caption;
    UINT icon;
};

class FakeUi : public UserInterface {
   public:
    void ApplySkin() override { events.push_back(L"skin"); }
    void ShowMessage(std::wstring_view text, std::wstring_view caption, UINT icon) override {
        messages.push_back({std::wstring(text), std::wstring(caption), icon});
        events.push_back(L"message:" + std::wstring(caption));
        if (onMessage) onMessage(messages.back());
    }
    bool AskYesNo(std::wstring_view text, std::wstring_view caption) override {
        questions.push_back({std::wstring(text), std::wstring(caption), MB_YESNO});
        events.push_back(L"ask:" + std::wstring(caption));
        return answerYes;
    }
    void Pause(int milliseconds) override {
        pauses.push_back(milliseconds);
        events.push_back(L"pause:" + std::to_wstring(milliseconds));
        if (onPause) onPause(milliseconds);
    }
    void WaitWhileHeld(int milliseconds) override {
        heldWaits.push_back({statuses.empty() ? std::wstring() : statuses.back(), milliseconds});
        ::Sleep(static_cast<DWORD>(milliseconds));
    }
    void ShowProgress(std::wstring_view status, int percent) override {
        statuses.emplace_back(status);
        percents.push_back(percent);
        if (onProgress) onProgress(std::wstring(status));
    }
    void HideProgress() override { events.push_back(L"hide progress"); }
    void BlockShutdown(std::wstring_view reason) override {
        events.push_back(L"block:" + std::wstring(reason));
    }
    void AllowShutdown() override { events.push_back(L"allow"); }
    void ShowWindow() override { events.push_back(L"show"); }
    void RequestClose() override { events.push_back(L"close"); }
    bool RestartAsAdministrator(Procedure procedure, const std::wstring& desktopGiven) override {
        events.push_back(procedure == Procedure::Install ? L"restart:install" : L"restart:uninstall");
        restartDesktop = desktopGiven;
        return restartStarts;
    }
    // Wine reports every token elevated: the fake answers for the token query.
    bool IsElevated() override { return elevated; }

    // The desktop folder a test hands to the install along with this fake, and the one a
    // restart was given.
    std::wstring desktop;
    std::wstring restartDesktop;
    bool answerYes = false;
    bool restartStarts = true;
    bool elevated = false;
    std::function<void(const ShownMessage&)> onMessage;
    std::function<void(int)> onPause;
    std::function<void(const std::wstring&)> onProgress;

    std::vector<std::wstring> events;
    std::vector<ShownMessage> messages;
    std::vector<ShownMessage> questions;
    std::vector<int> pauses;
    // Each wait for a held file: the status line shown meanwhile and its length.
    struct HeldWait {
        std::wstring status;
        int milliseconds;
    };
    std::vector<HeldWait> heldWaits;
    std::vector<std::wstring> statuses;
    std::vector<int> percents;
};

}  // namespace velmora::testing
