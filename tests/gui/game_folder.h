// A scratch game folder for one test: a copy of the installer and the files a case needs, removed afterwards.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/game_folder.h"

namespace velmora::gui {

// A whole file's bytes ("" when it cannot be read), and those of a payload input of the build.
std::string ReadWhole(const std::wstring& path);
std::string PayloadFile(std::string_view name);

class GameFolder {
   public:
    // A new folder named `name` inside a fresh folder under the temporary folder.
    explicit GameFolder(std::wstring_view name);
    // The root of a drive ("R:"); only what the test puts there is removed again.
    struct DriveRoot {
        wchar_t letter;
    };
    explicit GameFolder(DriveRoot root);
    ~GameFolder();
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    // False when the folder could not be made (the test cannot go on then).
    bool Ready() const { return ready_; }
    // Without a trailing backslash; a drive root is the drive alone ("R:").
    const std::wstring& Path() const { return path_; }
    std::wstring Join(std::wstring_view name) const { return path_ + L"\\" + std::wstring(name); }

    bool AddFile(std::wstring_view name, std::string_view bytes);
    bool AddDirectory(std::wstring_view name);
    bool CopyIn(const std::wstring& source, std::wstring_view name);
    // A ready folder made a game folder with the installer in it: VelmoraPatch.exe and Scene.pck.
    bool AddInstallerAndScene();

    // Every file and folder below the folder with its size, attributes and last-write time, one line
    // each in a fixed order, so two snapshots compare equal exactly when nothing changed.
    std::vector<std::string> Snapshot() const;

   private:
    void Claim(std::wstring_view name);

    std::optional<support::GameFolder> scratch_;  // the fresh folder a named folder is made in
    std::wstring path_;
    std::vector<std::wstring> addedNames_;  // what was put at a drive root
    bool ready_ = false;
};

}  // namespace velmora::gui
