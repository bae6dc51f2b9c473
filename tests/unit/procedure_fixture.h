// The fixture of the install and uninstall tests: a game folder with the game's own files, and a
// desktop for the shortcut in a folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/owners.h"
#include "fake_ui.h"
#include "tests/support/game_folder.h"
#include "tests/unit/own_files.h"

namespace velmora::testing {

// Public, so that the tables of cases can arrange a case on the fixture.
class ProcedureTest : public ::testing::Test {
   public:
    // The desktop lies below a folder with a dot in its name, as a user's folder can have.
    void SetUp() override {
        ::CreateDirectoryW((desktopRoot / L"a.b").c_str(), nullptr);
        ::CreateDirectoryW((desktopRoot / L"a.b\\Desktop").c_str(), nullptr);
        ui.desktop = desktopRoot / L"a.b\\Desktop\\";
        PutTheGamesOwnFiles(game.Path());
    }
    std::wstring Link() const { return ui.desktop + L"Velmora.lnk"; }

    ComInitialization com;  // the shortcut is saved through COM, as in the program
    support::GameFolder game;
    support::GameFolder desktopRoot{L"", L"desktop"};
    FakeUi ui;
};

}  // namespace velmora::testing
