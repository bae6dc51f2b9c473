// A fresh folder for one test, removed again with everything in it.
#include "tests/support/game_folder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "tests/support/files.h"

namespace velmora::support {

std::wstring UniqueTempFolder(const std::wstring& parent, const std::wstring& prefix) {
    std::wstring base = parent;
    if (base.empty()) {
        wchar_t temp[MAX_PATH + 1];
        const DWORD n = ::GetTempPathW(MAX_PATH + 1, temp);
        base.assign(temp, n);
    }
    // GetTempPathW ends its path with a backslash, and the join below adds its own.
    if (!base.empty() && base.back() == L'\\') base.pop_back();
    // Kept between calls, so a later call goes on from the last number tried.
    static unsigned counter = 0;
    for (;;) {
        std::wstring path = base + L"\\" + prefix + L"-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                            std::to_wstring(++counter);
        if (::CreateDirectoryW(path.c_str(), nullptr)) return path;
        // A taken name moves on to the next number: after game-1234-1 comes game-1234-2. Other
        // errors end the loop, and the path is returned although no folder was made.
        if (::GetLastError() != ERROR_ALREADY_EXISTS) {
            ADD_FAILURE() << "cannot create a temporary folder, error " << ::GetLastError();
            return path;
        }
    }
}

GameFolder::GameFolder(const std::wstring& parent, const std::wstring& prefix)
    : path_(UniqueTempFolder(parent, prefix)) {}

GameFolder::~GameFolder() { RemoveTree(path_); }

}  // namespace velmora::support
