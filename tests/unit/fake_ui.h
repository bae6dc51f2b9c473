// A UserInterface that records what a procedure says and lets a test act at each point.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "installer/held_file.h"
#include "installer/procedure_texts.h"
#include "installer/user_interface.h"

namespace velmora::testing {

struct ShownMessage {
    std::wstring text;
    std::wstring caption;
    UINT icon;
};

class FakeUi : public UserInterface {
   public:
    void ApplySkin() override { Record(L"skin"); }
    void ShowMessage(std::wstring_view text, std::wstring_view caption, UINT icon) override {
        messages.push_back({std::wstring(text), std::wstring(caption), icon});
        Record(L"message:" + std::wstring(caption));
        if (onMessage) onMessage(messages.back());
    }
    bool AskYesNo(std::wstring_view text, std::wstring_view caption) override {
        questions.push_back({std::wstring(text), std::wstring(caption), MB_YESNO});
        Record(L"ask:" + std::wstring(caption));
        return answerYes;
    }
    // A wait is one of the procedure's pauses when the status line just shown says so
    // ("请稍候 2 秒…"), as the player reads it; any other is a wait for a held file, waited out.
    void Wait(int milliseconds) override {
        const std::wstring status = statuses.empty() ? std::wstring() : statuses.back();
        if (status == text::PauseStatus(milliseconds)) {
            pauses.push_back(milliseconds);
            Record(L"pause:" + std::to_wstring(milliseconds));
            if (onPause) onPause(milliseconds);
            return;
        }
        heldWaits.push_back({status, milliseconds});
        ::Sleep(static_cast<DWORD>(milliseconds));
        if (onHeldWait) onHeldWait(milliseconds);
    }
    void ShowProgress(std::wstring_view status, int percent) override {
        statuses.emplace_back(status);
        percents.push_back(percent);
        if (onProgress) onProgress(std::wstring(status));
    }
    void HideProgress() override { Record(L"hide progress"); }
    void BlockShutdown(std::wstring_view reason) override { Record(L"block:" + std::wstring(reason)); }
    void AllowShutdown() override { Record(L"allow"); }
    void ShowWindow() override { Record(L"show"); }
    void RequestClose() override { Record(L"close"); }
    bool RestartAsAdministrator(Procedure procedure) override {
        Record(procedure == Procedure::Install ? L"restart:install" : L"restart:uninstall");
        return restartStarts;
    }
    // The test plays the restarted copy (`restartedCopy`, run when the first copy waits for it).
    bool RestartedCopyDone() override {
        Record(L"wait for the restarted copy");
        return restartedCopy ? restartedCopy() : false;
    }
    // Wine reports every token elevated: the fake answers for the token query.
    bool IsElevated() override { return elevated; }

    // The desktop folder a test hands to the install along with this fake.
    std::wstring desktop;
    // What the restarted copy does while the first waits; true: its procedure was done.
    std::function<bool()> restartedCopy;
    bool answerYes = false;
    bool restartStarts = true;
    bool elevated = false;
    std::function<void(const ShownMessage&)> onMessage;
    std::function<void(int)> onPause;
    std::function<void(const std::wstring&)> onProgress;
    std::function<void(const std::wstring&)> onEvent;  // each entry of `events` as it is made
    std::function<void(int)> onHeldWait;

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

   private:
    void Record(std::wstring event) {
        events.push_back(std::move(event));
        if (onEvent) onEvent(events.back());
    }

   public:
    std::vector<std::wstring> statuses;
    std::vector<int> percents;
};

// For its lifetime the procedures give up on a held file after 200 ms instead of the program's
// 5 s: a case where the file stays held past the wait then takes a fraction of a second. A case
// where the hold must end inside the wait (a file let go after a second) keeps the real limit.
class ShortHeldFileWait {
   public:
    ShortHeldFileWait() { HeldFileWaitLimit() = kShortLimit; }
    ~ShortHeldFileWait() { HeldFileWaitLimit() = kHeldFileWaitLimit; }
    ShortHeldFileWait(const ShortHeldFileWait&) = delete;
    ShortHeldFileWait& operator=(const ShortHeldFileWait&) = delete;

    static constexpr int kShortLimit = 200;
};

}  // namespace velmora::testing
