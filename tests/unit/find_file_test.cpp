// FindFileName against real folders: only files count, and the name comes back as stored.
#include "installer/find_file.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/support/game_folder.h"

namespace velmora {
namespace {

using support::GameFolder;

// One row of the table: `prepare` fills a fresh folder, then `searchedName` is looked up in it.
struct FindCase {
    const char* name;
    std::function<void(const GameFolder&)> prepare;
    std::wstring searchedName;
    // The bare stored name, without its folder; empty means the search must fail.
    std::wstring found;
};

TEST(FindFileName, TableOfFolderContents) {
    const FindCase cases[] = {
        {"missing", [](const GameFolder&) {}, L"Scene.pck", L""},
        {"a directory of that name",
         [](const GameFolder& f) { ::CreateDirectoryW((f / L"Scene.pck").c_str(), nullptr); }, L"Scene.pck",
         L""},
        {"stored in another letter case",
         [](const GameFolder& f) { support::WriteText(f / L"SCENE.PCK", "scene"); }, L"Scene.pck",
         L"SCENE.PCK"},
        {"empty file", [](const GameFolder& f) { support::WriteText(f / L"Scene.pck", ""); }, L"Scene.pck",
         L"Scene.pck"},
        {"CJK name", [](const GameFolder& f) { support::WriteText(f / L"场景.pck", "x"); }, L"场景.pck",
         L"场景.pck"},
        {"only a similar name", [](const GameFolder& f) { support::WriteText(f / L"Scene.pck.bak", "x"); },
         L"Scene.pck", L""},
        {"inside a folder that does not exist", [](const GameFolder&) {}, L"no such folder\\Scene.pck", L""},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each row, as leftovers would change later results: SCENE.PCK from the
        // letter-case row would be found by the "only a similar name" row, which expects nothing.
        GameFolder folder;
        c.prepare(folder);
        const Result<std::wstring> found = FindFileName(folder / c.searchedName);
        // A failed search is compared as an empty name, so `value()` is read only on success and
        // one check serves both kinds of row.
        EXPECT_EQ(found ? found.value() : L"", c.found);
        // Nothing found is told as NotFound, with the path searched.
        if (c.found.empty()) {
            EXPECT_EQ(found.cause(), Cause::NotFound);
            EXPECT_EQ(found.failure().path, folder / c.searchedName);
        }
    }
}

TEST(FindFileName, CjkFolderNamesAreSearchedLikeAnyOther) {
    GameFolder parent;
    // Here the folder carries the CJK characters and a space, while the table's CJK row has them
    // in the file name.
    const std::wstring game = parent / L"维尔莫拉 游戏";
    ASSERT_TRUE(::CreateDirectoryW(game.c_str(), nullptr));
    support::WriteText(game + L"\\Scene.pck", "scene");
    const Result<std::wstring> found = FindFileName(game + L"\\Scene.pck");
    // Stops the test on a failed search, since the next line reads the value.
    ASSERT_TRUE(found);
    EXPECT_EQ(found.value(), L"Scene.pck");
}

}  // namespace
}  // namespace velmora
