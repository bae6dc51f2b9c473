// Each step of the install and the uninstall meets each obstacle a player's machine puts in its
// way, with real files: what the stop's message lists must be what the disk shows changed, every
// file must be old or new and whole, the advice must be the same button again, and that button
// must then finish the job.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <utility>

#include "base/owners.h"
#include "installer/archive_listing.h"
#include "installer/disk_door.h"
#include "installer/folder_lock.h"
#include "installer/held_file.h"
#include "installer/host_system.h"
#include "installer/install.h"
#include "installer/run_procedure.h"
#include "installer/uninstall.h"
#include "payload/catalogue.h"
#include "procedure_fixture.h"
#include "tests/support/files.h"
#include "tests/support/game_folder.h"
#include "tests/support/wine_side.h"

namespace velmora::testing {
namespace {

using support::BriefHold;
using support::Crc32;
using support::FileExists;
using support::FileState;
using support::MakeUnreadable;
using support::ReadBytes;
using support::SetUnixMode;
using support::Snapshot;
using support::TextBytes;
using support::WriteText;
using ::testing::HasSubstr;
using ::testing::Not;

std::vector<std::byte> EntryBytes(PayloadId id) {
    const auto bytes = PayloadCatalogue::Get(id).bytes;
    return {bytes.begin(), bytes.end()};
}

// The file a step works on, relative to the game folder, and the status line it starts with.
struct StepAt {
    Procedure procedure;
    const wchar_t* status;
    const wchar_t* file;
    bool deletes;  // the step removes the file (a delete that lies can meet it)
};

// The obstacle: put in the file's way as its step starts (it may act again at the step's first
// wait for a held file, through the fake); taken away before the next run.
struct Obstacle {
    const char* name;
    bool onlyForDeletes;
    std::function<bool(const std::wstring& path, std::optional<BriefHold>& hold, FakeUi& ui)> put;
    std::function<void(const std::wstring& path)> takeAway = nullptr;  // besides letting a hold go
    // While the message is made, the file cannot be read (when it is still there): the message
    // says so rather than calling it another file.
    bool leavesItUnreadable = false;
    // The file's or its folder's Unix rights refuse the step, with no program holding anything:
    // a message must not put it all down to another program.
    bool rightsRefuse = false;
    const char* cannotBePut = nullptr;  // the reason to skip where the obstacle cannot be put
};

std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.rfind(L'\\')); }

// Wine's delete in a folder made read-only part way answers success and leaves the file; so does
// Windows' while another program holds the file with delete sharing. Played for one path.
std::wstring gLyingAbout;
BOOL DeleteThatLeavesTheFile(HANDLE file, const std::wstring& path) {
    if (::CompareStringOrdinal(path.c_str(), -1, gLyingAbout.c_str(), -1, TRUE) == CSTR_EQUAL) return TRUE;
    FILE_DISPOSITION_INFO info{TRUE};
    return ::SetFileInformationByHandle(file, FileDispositionInfo, &info, sizeof info);
}

constexpr char kNeedsUnixRights[] = "the Unix mode cannot be set here";

const Obstacle kObstacles[] = {
    {"HeldPastTheWait", false,
     [](const std::wstring& path, std::optional<BriefHold>& hold, FakeUi&) {
         hold.emplace(path, 4 * kHeldFileWaitLimit);
         return hold->held();
     }},
    // Held without even read sharing: the file is whole, just not to be read while it is held.
    {"HeldWithoutSharingPastTheWait", false,
     [](const std::wstring& path, std::optional<BriefHold>& hold, FakeUi&) {
         hold.emplace(path, 4 * kHeldFileWaitLimit, 0);
         return hold->held();
     },
     nullptr, true},
    {"DeleteAnsweredButTheFileStays", true,
     [](const std::wstring& path, std::optional<BriefHold>&, FakeUi&) {
         gLyingAbout = path;
         SystemDiskCalls().deleteOnClose = DeleteThatLeavesTheFile;
         return true;
     }},
    {"DeletedPartWay", false,
     [](const std::wstring& path, std::optional<BriefHold>&, FakeUi&) {
         return ::DeleteFileW(path.c_str()) != 0;
     }},
    // Mode 000: nobody holds it, its rights refuse reading it (and under Wine opening it to delete).
    {"MadeUnreadable", false,
     [](const std::wstring& path, std::optional<BriefHold>&, FakeUi&) { return MakeUnreadable(path); },
     [](const std::wstring& path) {
         if (FileExists(path)) SetUnixMode(path, L"644");
     },
     true, true, kNeedsUnixRights},
    // The file's folder made read-only part way (chmod 555): its files cannot be created, moved
    // or deleted there any more, and Wine answers a delete there and keeps the file.
    {"FolderMadeReadOnly", false,
     [](const std::wstring& path, std::optional<BriefHold>&, FakeUi&) {
         return SetUnixMode(FolderOf(path), L"555");
     },
     [](const std::wstring& path) { SetUnixMode(FolderOf(path), L"755"); }, false, true, kNeedsUnixRights},
    // Held, and while the step waits for it its folder is made read-only: the step's temporary
    // file can no longer be removed.
    {"HeldWhileItsFolderTurnsReadOnly", false,
     [](const std::wstring& path, std::optional<BriefHold>& hold, FakeUi& ui) {
         if (!RunningSystem().wine) return false;
         hold.emplace(path, 4 * kHeldFileWaitLimit);
         ui.onHeldWait = [folder = FolderOf(path), done = false](int) mutable {
             if (std::exchange(done, true)) return;
             EXPECT_TRUE(SetUnixMode(folder, L"555"));
         };
         return hold->held();
     },
     [](const std::wstring& path) { SetUnixMode(FolderOf(path), L"755"); }, false, false, kNeedsUnixRights},
};

// The names of the program's own files (temporary files, the folder lock's file).
bool IsTheProgramsOwn(const std::wstring& name) {
    return name.find(L"~velmora") != std::wstring::npos || name == L"data.bin" || name == L"data2.bin";
}

const StepAt kSteps[] = {
    {Procedure::Install, L"正在删除 reg.ini…", L"reg.ini", true},
    {Procedure::Install, L"正在写入 data.bin…", L"data.bin", false},
    {Procedure::Install, L"正在写入 mirelo_chs.exe…", L"mirelo_chs.exe", false},
    {Procedure::Install, L"正在写入 Scene.pck…", L"Scene.pck", false},
    {Procedure::Install, L"正在写入 Gameexe.dat…", L"Gameexe.dat", false},
    {Procedure::Install, L"正在解压图片 0/21…", L"g00\\_CONFIG_reset.g00", false},
    {Procedure::Install, L"正在写入 SiglusEnginePatch.ini…", L"SiglusEnginePatch.ini", false},
    {Procedure::Install, L"正在检查写入的文件…", L"Scene.pck", false},
    {Procedure::Uninstall, L"正在删除 SiglusUniversalPatch.dll…", L"SiglusUniversalPatch.dll", true},
    {Procedure::Uninstall, L"正在写入 Scene.pck…", L"Scene.pck", false},
    {Procedure::Uninstall, L"正在解压图片 0/21…", L"g00\\_CONFIG_reset.g00", false},
    {Procedure::Uninstall, L"正在检查写入的文件…", L"Gameexe.dat", false},
    {Procedure::Uninstall, L"正在删除 mirelo_chs.exe…", L"mirelo_chs.exe", true},
};

using Case = std::tuple<StepAt, Obstacle>;

// Every step with every obstacle that can meet it.
std::vector<Case> AllCases() {
    std::vector<Case> cases;
    for (const StepAt& step : kSteps)
        for (const Obstacle& obstacle : kObstacles)
            if (step.deletes || !obstacle.onlyForDeletes) cases.emplace_back(step, obstacle);
    return cases;
}

// The names of a list in the message ("删除了 a、b。"), as a set; empty when there is none.
std::set<std::wstring> ListedAfter(const std::wstring& text, const std::wstring& lead) {
    std::set<std::wstring> names;
    const size_t at = text.find(lead);
    if (at == std::wstring::npos) return names;
    const size_t start = at + lead.size();
    const size_t end = text.find_first_of(L"；。", start);
    std::wstring list = text.substr(start, end - start);
    for (size_t sep; (sep = list.find(L"、")) != std::wstring::npos; list.erase(0, sep + 1))
        names.insert(list.substr(0, sep));
    if (!list.empty()) names.insert(list);
    return names;
}

// Each file below a folder by its file number: a file written anew and moved into place is
// another file, even with the same bytes (the uninstall writes the pictures the install wrote).
std::map<std::wstring, uint64_t> FileNumbers(const std::wstring& folder) {
    std::map<std::wstring, uint64_t> numbers;
    support::WalkTree(folder, [&](const std::wstring& relative, const WIN32_FIND_DATAW& found) {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return;
        UniqueFile file(::CreateFileW((folder + L"\\" + relative).c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
        BY_HANDLE_FILE_INFORMATION info{};
        if (file && ::GetFileInformationByHandle(file.Get(), &info))
            numbers[relative] = uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow;
    });
    return numbers;
}

// A folder as a snapshot and its file numbers.
struct FolderState {
    std::map<std::wstring, FileState> files;
    std::map<std::wstring, uint64_t> numbers;
};
FolderState StateOf(const std::wstring& folder) { return {Snapshot(folder), FileNumbers(folder)}; }

// What changed between two states, named as the messages name it: a file directly in the game
// folder by its name, anything in g00 as its pictures.
struct Difference {
    std::set<std::wstring> deleted, written;
};
Difference Differ(const FolderState& was, const FolderState& is) {
    const auto& before = was.files;
    const auto& after = is.files;
    const auto told = [](const std::wstring& name) {
        return name.starts_with(L"g00\\") ? std::wstring(L"g00 中的图片") : name;
    };
    Difference d;
    for (const auto& [name, state] : before)
        if (!after.contains(name) && !(state.attributes & FILE_ATTRIBUTE_DIRECTORY))
            d.deleted.insert(told(name));
    for (const auto& [name, state] : after) {
        if (state.attributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        const auto old = before.find(name);
        const auto number = is.numbers.find(name), oldNumber = was.numbers.find(name);
        const bool anotherFile = number != is.numbers.end() && oldNumber != was.numbers.end() &&
                                 number->second != oldNumber->second;
        if (old == before.end() || old->second.bytes != state.bytes || anotherFile)
            d.written.insert(told(name));
    }
    return d;
}

class StopTruth : public ProcedureTest, public ::testing::WithParamInterface<Case> {
   protected:
    void TearDown() override { SystemDiskCalls() = DiskCalls{}; }
    ShortHeldFileWait shortWait;  // every obstacle outlasts the wait

    Outcome Run(Procedure procedure, FakeUi& with) {
        return RunProcedure(procedure, game.Path(), with.desktop, with);
    }

    // Every file is the old one or one the procedures write, whole.
    void ExpectEveryFileOldOrNew(const std::map<std::wstring, FileState>& before) {
        std::map<std::wstring, std::vector<std::vector<std::byte>>> written = {
            {L"Scene.pck", {EntryBytes(PayloadId::TranslatedScene), EntryBytes(PayloadId::StockScene)}},
            {L"Gameexe.dat", {EntryBytes(PayloadId::TranslatedConfig), EntryBytes(PayloadId::StockConfig)}},
            {L"mirelo_chs.exe", {EntryBytes(PayloadId::TranslatedExecutable)}},
            {L"SiglusUniversalPatch.dll", {EntryBytes(PayloadId::SupportLibrary)}},
            {L"SiglusEnginePatch.ini", {EntryBytes(PayloadId::SupportSettings)}},
            {L"data.bin", {EntryBytes(PayloadId::PictureArchive)}},
            {L"data2.bin", {EntryBytes(PayloadId::PictureArchive)}},
        };
        std::map<std::wstring, uint32_t> pictures;
        const auto members = ListArchive(PayloadCatalogue::Get(PayloadId::PictureArchive).bytes);
        for (const ArchiveMember& m : *members) pictures[L"g00\\" + m.name] = m.crc32;
        for (const auto& [name, state] : Snapshot(game.Path())) {
            if (state.attributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            // Its temporary files and its lock's file are no game files: each left is named.
            if (name.find(L"~velmora") != std::wstring::npos) continue;
            const auto old = before.find(name);
            if (old != before.end() && old->second.bytes == state.bytes) continue;
            const bool isNew = (written.contains(name) &&
                                std::ranges::find(written[name], state.bytes) != written[name].end()) ||
                               (pictures.contains(name) && Crc32(state.bytes) == pictures[name]);
            EXPECT_TRUE(isNew) << "neither old nor new: " << ::testing::PrintToString(name);
        }
    }
};

TEST_P(StopTruth, TheMessageIsTheDisksDifferenceAndTheSameButtonFinishes) {
    const auto& [step, obstacle] = GetParam();
    const std::wstring path = game / step.file;
    // The files the obstacles act on are there before the run: an installed folder for the
    // uninstall, leftovers of earlier runs and the game's own pictures for the install.
    ::CreateDirectoryW((game / L"g00").c_str(), nullptr);
    WriteText(game / L"g00\\_CONFIG_reset.g00", "the game's own picture");
    WriteText(game / L"g00\\own.g00", "a picture of the game's that no run touches");
    if (step.procedure == Procedure::Uninstall) {
        FakeUi installUi;
        installUi.desktop = ui.desktop;
        ASSERT_EQ(InstallTranslation(game.Path(), installUi.desktop, installUi), Outcome::Done);
    } else {
        WriteText(game / L"reg.ini", "[reg]");
        WriteText(game / L"data.bin", "a leftover of a killed run");
    }
    for (const wchar_t* file : {L"mirelo_chs.exe", L"SiglusEnginePatch.ini"})
        if (step.procedure == Procedure::Install && std::wstring(step.file) == file)
            WriteText(game / file, "old");
    const FolderState before = StateOf(game.Path());

    std::optional<BriefHold> hold;
    std::optional<bool> put;
    ui.onProgress = [&](const std::wstring& status) {
        if (status == step.status && !put) put = obstacle.put(path, hold, ui);
    };
    const Outcome outcome = Run(step.procedure, ui);
    ASSERT_TRUE(put.has_value()) << "the step never started";
    hold.reset();
    SystemDiskCalls() = DiskCalls{};
    ui.onProgress = nullptr;
    ui.onHeldWait = nullptr;
    if (obstacle.takeAway) obstacle.takeAway(path);
    if (!*put && obstacle.cannotBePut) GTEST_SKIP() << obstacle.cannotBePut;
    ASSERT_TRUE(*put) << "the obstacle could not be put";

    FolderState after = StateOf(game.Path());
    ExpectEveryFileOldOrNew(before.files);
    EXPECT_TRUE(FileExists(game / L"g00\\own.g00"));
    // The program's own files it leaves (a temporary file, its lock's file, the archive copy).
    std::set<std::wstring> ownLeft;
    for (const auto& [name, state] : after.files)
        if (IsTheProgramsOwn(name) && !(before.files.contains(name) && before.files.at(name) == state))
            ownLeft.insert(name);
    if (outcome == Outcome::Stopped) {
        ASSERT_FALSE(ui.messages.empty());
        const std::wstring& text = ui.messages.back().text;
        SCOPED_TRACE(::testing::PrintToString(text));
        const std::set<std::wstring> left = ListedAfter(text, L"未能删除本程序写入的临时文件：");
        for (const std::wstring& name : ownLeft)
            EXPECT_TRUE(left.contains(name))
                << "left behind and not told: " << ::testing::PrintToString(name);
        // One the run made, named as left behind, is no change of the game folder's.
        for (const std::wstring& name : left)
            if (!before.files.contains(name)) {
                after.files.erase(name);
                after.numbers.erase(name);
            }
        Difference d = Differ(before, after);
        // What the obstacle itself did to its file is no change of the run's.
        if (std::string_view(obstacle.name) == "DeletedPartWay") {
            d.deleted.erase(step.file);
            d.written.erase(step.file);
        }
        std::set<std::wstring> written = ListedAfter(text, L"写入了 ");
        // The run wrote it; another program took it away afterwards, and the message says so.
        if (std::string_view(obstacle.name) == "DeletedPartWay") written.erase(step.file);
        for (const auto& name : left) {
            EXPECT_TRUE(FileExists(game / name))
                << "named as left behind but gone: " << ::testing::PrintToString(name);
            if (d.written.contains(name)) written.insert(name);
        }
        EXPECT_EQ(ListedAfter(text, L"删除了 "), d.deleted) << "the deletes told are not the disk's";
        EXPECT_EQ(written, d.written) << "the writes told are not the disk's";
        // (A file of the program's own left behind is the one change then, and is named.)
        if (d.deleted.empty() && d.written.empty() && left.empty())
            EXPECT_THAT(text, HasSubstr(L"游戏目录中的文件都没有改动"));
        EXPECT_THAT(text, HasSubstr(step.procedure == Procedure::Install ? L"再次点击“安装汉化”"
                                                                         : L"再次点击“卸载汉化”"));
        EXPECT_THAT(text, Not(HasSubstr(L"可恢复")));
        // Each game file is old or new and whole: none is another file, whether or not it could
        // be read while the message was made.
        EXPECT_THAT(text, Not(HasSubstr(L"都不同")));
        const bool gameFile =
            std::wstring(step.file) == L"Scene.pck" || std::wstring(step.file) == L"Gameexe.dat";
        if (obstacle.leavesItUnreadable && gameFile && FileExists(path) &&
            text.find(L"游戏目录中的 Scene.pck ") != std::wstring::npos)
            EXPECT_THAT(text, HasSubstr(std::wstring(step.file) + L" 无法读取（原因："));
        // Nothing held the file: the rights may be what refused it, and the message says so.
        if (obstacle.rightsRefuse) EXPECT_THAT(text, Not(HasSubstr(L"它正被其他程序使用，等待")));
        // The uninstall would find the launcher and write the translated pictures over the
        // game's own that the stopped install left in g00: the message says what it writes.
        const bool ownPicturesLeft =
            ReadBytes(game / L"g00\\_CONFIG_reset.g00") == TextBytes("the game's own picture");
        if (step.procedure == Procedure::Install && FileExists(game / L"mirelo_chs.exe") && ownPicturesLeft)
            EXPECT_THAT(
                text,
                HasSubstr(
                    L"（“卸载汉化”会写回游戏原有的 Scene.pck 和 Gameexe.dat，并在 g00 中写入汉化的图片。）"));
        // The advice followed: the same button finishes the job.
        FakeUi again;
        again.desktop = ui.desktop;
        EXPECT_EQ(Run(step.procedure, again), Outcome::Done);
        EXPECT_TRUE(FileExists(game / L"g00\\own.g00"));
    } else {
        // The obstacle went before the step needed the file, or did not stop it.
        EXPECT_EQ(outcome, Outcome::Done);
        // What the program could not remove after the success box is told in a box after it.
        for (const std::wstring& name : ownLeft) {
            const bool told = std::ranges::any_of(ui.messages, [&](const ShownMessage& m) {
                return m.caption == L"未能删除临时文件" && m.text.find(game / name) != std::wstring::npos;
            });
            EXPECT_TRUE(told) << "left behind and not told: " << ::testing::PrintToString(name);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EachStep, StopTruth, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             const StepAt& step = std::get<0>(info.param);
                             const Obstacle& obstacle = std::get<1>(info.param);
                             std::string name =
                                 step.procedure == Procedure::Install ? "Install" : "Uninstall";
                             for (const wchar_t* c = step.status; *c; ++c)
                                 if ((*c >= L'a' && *c <= L'z') || (*c >= L'A' && *c <= L'Z') ||
                                     (*c >= L'0' && *c <= L'9'))
                                     name += static_cast<char>(*c);
                             return name + "_" + obstacle.name;
                         });

// While a box that ends a run waits for OK, the folder is free for another copy and a log-off
// is not held off.
TEST_F(ProcedureTest, TheFolderAndTheLogOffAreFreeWhileAResultBoxWaits) {
    ShortHeldFileWait shortWait;
    struct Seen {
        std::wstring caption;
        bool lockHeld;
        bool shutdownBlocked;
    };
    std::vector<Seen> seen;
    bool blocked = false;
    ui.onMessage = [&](const ShownMessage& m) {
        FolderLock other;
        seen.push_back({m.caption, other.Acquire(game.Path()).ok(), blocked});
    };
    ui.onEvent = [&](const std::wstring& event) {
        if (event.starts_with(L"block:")) blocked = true;
        if (event == L"allow") blocked = false;
    };
    // A stop (the scene archive held past the wait), a success, a refusal.
    std::optional<BriefHold> hold;
    ui.onProgress = [&](const std::wstring& status) {
        if (status == L"正在写入 Scene.pck…" && !hold)
            hold.emplace(game / L"Scene.pck", 4 * kHeldFileWaitLimit);
    };
    EXPECT_EQ(InstallTranslation(game.Path(), ui.desktop, ui), Outcome::Stopped);
    hold.reset();
    ui.onProgress = nullptr;
    EXPECT_EQ(InstallTranslation(game.Path(), ui.desktop, ui), Outcome::Done);
    ::SetFileAttributesW((game / L"Scene.pck").c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(UninstallTranslation(game.Path(), ui), Outcome::Refused);
    ::SetFileAttributesW((game / L"Scene.pck").c_str(), FILE_ATTRIBUTE_NORMAL);
    ASSERT_EQ(seen.size(), 3u);
    for (const Seen& s : seen) {
        EXPECT_TRUE(s.lockHeld) << "the folder is still taken under " << ::testing::PrintToString(s.caption);
        EXPECT_FALSE(s.shutdownBlocked)
            << "a log-off is held off under " << ::testing::PrintToString(s.caption);
    }
}

// An old shortcut that another program holds for a second (a desktop synced to the cloud) is
// waited for and replaced.
TEST_F(ProcedureTest, AnOldShortcutHeldForASecondIsReplaced) {
    WriteText(Link(), "an old shortcut");
    std::optional<BriefHold> hold;
    ui.onMessage = [&](const ShownMessage& m) {
        if (m.caption == L"成功啦") hold.emplace(Link(), 1000, FILE_SHARE_READ);
    };
    EXPECT_EQ(InstallTranslation(game.Path(), ui.desktop, ui), Outcome::Done);
    ASSERT_TRUE(hold && hold->held());
    ASSERT_EQ(ui.messages.size(), 1u) << ::testing::PrintToString(ui.messages.back().text);
    EXPECT_NE(ReadBytes(Link()), TextBytes("an old shortcut"));
    EXPECT_FALSE(FileExists(game / L"data.bin"));
}

// The archive copy held past the wait once the success box is closed: the translation is in
// place, and a box after the success box names data.bin as left behind, with the reason, before
// the shortcut is told of as saved or not.
TEST_F(ProcedureTest, AnArchiveCopyHeldAfterTheSuccessBoxIsToldAsLeftBehind) {
    ShortHeldFileWait shortWait;
    std::optional<BriefHold> hold;
    ui.onMessage = [&](const ShownMessage& m) {
        if (m.caption == L"成功啦") hold.emplace(game / L"data.bin", 4 * kHeldFileWaitLimit);
    };
    EXPECT_EQ(InstallTranslation(game.Path(), ui.desktop, ui), Outcome::Done);
    ASSERT_TRUE(hold && hold->held());
    hold.reset();
    ASSERT_TRUE(FileExists(game / L"data.bin"));
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].caption, L"成功啦");
    EXPECT_EQ(ui.messages[1].caption, L"未能删除临时文件");
    const std::wstring& text = ui.messages[1].text;
    EXPECT_THAT(text, HasSubstr(L"汉化已经装好，但未能删除本程序写入的临时文件：\r\n" + (game / L"data.bin") +
                                L"\r\n原因："));
    EXPECT_THAT(text, Not(HasSubstr(L"~velmora.lock"))) << "the lock's file went";
    EXPECT_TRUE(FileExists(Link()));
    // The next run removes it.
    FakeUi again;
    again.desktop = ui.desktop;
    EXPECT_EQ(InstallTranslation(game.Path(), again.desktop, again), Outcome::Done);
    EXPECT_FALSE(FileExists(game / L"data.bin"));
    EXPECT_EQ(again.messages.size(), 1u);
}

// A range of a written file locked by another program is a read error at the check after writing,
// not a changed file: it is waited for like a held open, and read once it is let go.
TEST_F(ProcedureTest, ALockedRangeAtTheCheckIsWaitedForNotBlamedOnAnAntivirus) {
    UniqueFile locked;
    bool enforced = false;
    ui.onProgress = [&](const std::wstring& status) {
        if (status != L"正在检查写入的文件…" || locked) return;
        locked.Reset(::CreateFileW((game / L"Scene.pck").c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(::LockFile(locked.Get(), 0, 0, 4096, 0));
        UniqueFile reader(::CreateFileW((game / L"Scene.pck").c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, 0, nullptr));
        char byte = 0;
        DWORD read = 0;
        enforced =
            !::ReadFile(reader.Get(), &byte, 1, &read, nullptr) && ::GetLastError() == ERROR_LOCK_VIOLATION;
    };
    int waits = 0;
    ui.onHeldWait = [&](int) {
        // Let go after a few waits, well inside the limit.
        if (++waits == 4 && locked) {
            ::UnlockFile(locked.Get(), 0, 0, 4096, 0);
            locked.Reset();
        }
    };
    EXPECT_EQ(InstallTranslation(game.Path(), ui.desktop, ui), Outcome::Done)
        << (ui.messages.empty() ? "" : ::testing::PrintToString(ui.messages[0].text));
    if (!enforced) GTEST_SKIP() << "the system here does not refuse reading a locked range";
    EXPECT_GE(waits, 4) << "the read error was not waited for";
}

// A folder named for the shortcut that is not there is refused before anything changes.
TEST_F(ProcedureTest, AShortcutFolderThatIsNotThereIsRefusedBeforeAnyChange) {
    ui.desktop = desktopRoot / L"no such folder\\";
    WriteText(game / L"reg.ini", "[reg]");
    const auto before = Snapshot(game.Path());
    EXPECT_EQ(InstallTranslation(game.Path(), ui.desktop, ui), Outcome::Refused);
    EXPECT_EQ(Snapshot(game.Path()), before);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_THAT(ui.messages[0].text, HasSubstr(L"找不到放置快捷方式的文件夹"));
    EXPECT_THAT(ui.messages[0].text, HasSubstr(desktopRoot / L"no such folder"));
}

}  // namespace
}  // namespace velmora::testing
