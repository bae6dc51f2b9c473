// A fresh folder for one test, removed again with everything in it: the game folder of the unit
// tests, and the scratch folder the GUI tests make their named game folders in.
#pragma once

#include <string>
#include <string_view>

namespace velmora::support {

// A new folder "<prefix>-<process>-<n>" under Windows' temporary folder, or under `parent` when
// one is given; a folder that cannot be made fails the test.
std::wstring UniqueTempFolder(const std::wstring& parent, const std::wstring& prefix);

class GameFolder {
   public:
    explicit GameFolder(const std::wstring& parent = L"", const std::wstring& prefix = L"game");
    ~GameFolder();
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    // Without a trailing backslash.
    const std::wstring& Path() const { return path_; }
    std::wstring operator/(std::wstring_view relative) const {
        return path_ + L"\\" + std::wstring(relative);
    }

   private:
    std::wstring path_;
};

}  // namespace velmora::support
