// The folders the procedures hold and the names they judge: a table of what the system may say
// of a name (Windows' reparse points, Wine's links seen only in the final path), and a file that
// another program renames into a temporary file's place while the door waits.
#include "installer/open_folder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "installer/file_writer.h"
#include "installer/temp_file.h"
#include "tests/support/game_folder.h"
#include "tests/support/wine_side.h"

namespace velmora {
namespace {

using velmora::support::BriefHold;
using velmora::support::GameFolder;
using velmora::support::ReadBytes;
using velmora::support::WriteText;

struct JudgeCase {
    const char* label;
    OpenedName opened;
    const wchar_t* folderFinal;
    const wchar_t* name;
    NameIs expected;
};

const JudgeCase kJudgeCases[] = {
    {"the folder's own file",
     {FILE_ATTRIBUTE_ARCHIVE, 1, L"\\\\?\\D:\\Games\\Velmora\\Scene.pck"},
     L"\\\\?\\D:\\Games\\Velmora",
     L"Scene.pck",
     NameIs::Own},
    {"letter case differs on the disk",
     {FILE_ATTRIBUTE_ARCHIVE, 1, L"\\\\?\\D:\\Games\\Velmora\\SCENE.PCK"},
     L"\\\\?\\D:\\Games\\Velmora",
     L"Scene.pck",
     NameIs::Own},
    {"a folder at the root of a drive",
     {FILE_ATTRIBUTE_DIRECTORY, 1, L"\\\\?\\D:\\g00"},
     L"\\\\?\\D:\\",
     L"g00",
     NameIs::Own},
    {"the name as a relative-name constant",
     {FILE_ATTRIBUTE_DIRECTORY, 1, L"\\\\?\\D:\\Velmora\\g00"},
     L"\\\\?\\D:\\Velmora",
     L"\\g00",
     NameIs::Own},
    {"a junction or symbolic link (Windows)",
     {FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT, 1, L"\\\\?\\D:\\Velmora\\g00"},
     L"\\\\?\\D:\\Velmora",
     L"g00",
     NameIs::Link},
    {"a Unix symbolic link (Wine): the final path is elsewhere",
     {FILE_ATTRIBUTE_DIRECTORY, 1, L"\\\\?\\Z:\\home\\player\\Startup"},
     L"\\\\?\\Z:\\games\\Velmora",
     L"g00",
     NameIs::Link},
    {"a link to a file of the same name in another folder",
     {FILE_ATTRIBUTE_ARCHIVE, 1, L"\\\\?\\C:\\Other\\reg.ini"},
     L"\\\\?\\C:\\Velmora",
     L"reg.ini",
     NameIs::Link},
    {"a name that ends where another begins",
     {FILE_ATTRIBUTE_ARCHIVE, 1, L"\\\\?\\C:\\Velmora\\reg.ini.bak"},
     L"\\\\?\\C:\\Velmora",
     L"reg.ini",
     NameIs::Link},
    {"no final path from the file system: the attributes judge",
     {FILE_ATTRIBUTE_ARCHIVE, 1, L""},
     L"\\\\?\\C:\\Velmora",
     L"reg.ini",
     NameIs::Own},
};

void PrintTo(const JudgeCase& c, std::ostream* out) { *out << c.label; }

class JudgeOpenedNameTest : public ::testing::TestWithParam<JudgeCase> {};

TEST_P(JudgeOpenedNameTest, TellsTheFoldersOwnEntryFromALink) {
    const JudgeCase& c = GetParam();
    EXPECT_EQ(JudgeOpenedName(c.opened, c.folderFinal, c.name), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Names, JudgeOpenedNameTest, ::testing::ValuesIn(kJudgeCases),
                         [](const ::testing::TestParamInfo<JudgeCase>& info) {
                             std::string name;
                             for (const char* p = info.param.label; *p; ++p)
                                 if (isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

// The door waits for a held target between tries; meanwhile another program renames a file of
// its own onto the temporary file's name. The temporary file is still open and is moved by its
// handle, so that file never takes its place.
TEST(TemporaryFile, AFileRenamedOntoItsNameWhileTheMoveWaitsIsNeverInstalled) {
    GameFolder game;
    WriteText(game / L"SiglusUniversalPatch.dll", "the old library");
    WriteText(game / L"foreign.dll", "someone else's library");
    const Result<OpenFolder> folder = OpenFolder::Open(game.Path());
    ASSERT_TRUE(folder);
    BriefHold hold(game / L"SiglusUniversalPatch.dll", 300, 0);
    ASSERT_TRUE(hold.held());
    bool tried = false;
    BOOL renamed = FALSE;
    const HeldFileWait wait = [&](const std::wstring&, int milliseconds) {
        if (!std::exchange(tried, true)) {
            WIN32_FIND_DATAW found{};
            UniqueFind search(::FindFirstFileW((game / L"~velmora-*.tmp").c_str(), &found));
            if (search)
                renamed = ::MoveFileExW((game / L"foreign.dll").c_str(), (game / found.cFileName).c_str(),
                                        MOVEFILE_REPLACE_EXISTING);
        }
        ::Sleep(milliseconds);
    };
    const std::string ours = "the translators' library";

    const Result<bool> written = WriteFileBytes(*folder, L"SiglusUniversalPatch.dll",
                                                {std::as_bytes(std::span(ours.data(), ours.size()))}, wait);

    ASSERT_TRUE(tried) << "the target was never waited for";
    EXPECT_FALSE(renamed) << "another file took the open temporary file's name";
    ASSERT_TRUE(written) << written.failure().code;
    const auto bytes = ReadBytes(game / L"SiglusUniversalPatch.dll");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()), ours);
}

}  // namespace
}  // namespace velmora
