// What stands guard while a procedure changes the game folder: the folder taken from other
// copies of the program, and a log-off or shutdown held off.
#pragma once

#include <string>

#include "installer/folder_lock.h"
#include "installer/host.h"

namespace velmora {

// Both are let go when the guard is released or ends, and before any box that ends a run or a
// restart with administrator rights that wants the folder.
class ChangeGuard {
   public:
    // `reason`: what a log-off or shutdown is told while the guard holds it off.
    ChangeGuard(Host& host, std::wstring reason) : host_(host), reason_(std::move(reason)) {}
    ChangeGuard(const ChangeGuard&) = delete;
    ChangeGuard& operator=(const ChangeGuard&) = delete;
    ~ChangeGuard() { Release(); }

    // Takes the folder from other copies (FolderLock::Acquire); never waits.
    Status Lock(const std::wstring& folder) { return lock_.Acquire(folder); }
    // Holds off a log-off or shutdown until Release.
    void HoldOffLogOff();
    // Lets a log-off or shutdown go ahead again and gives up the folder.
    void Release();

   private:
    Host& host_;
    std::wstring reason_;
    FolderLock lock_;
    bool holdingOff_ = false;
};

}  // namespace velmora
