// Each step of the install and the uninstall meets each obstacle a player's machine puts in its
// way, with real files: what the stop's message lists must be what the disk shows changed, every
// file must be old or new and whole, the advice must be the same button again, and that button
// must then finish the job.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>

#include "base/owners.h"
#include "installer/archive_listing.h"
#include "installer/disk_door.h"
#include "installer/folder_lock.h"
#include "installer/held_file.h"
#include "installer/install.h"
#include "installer/uninstall.h"
#include "payload/catalogue.h"
#include "procedure_fixture.h"

namespace velmora::testing {
namespace {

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

// The obstacle: put in the file's way as its step starts; taken away before the next run.
struct Obstacle {
    const char* name;
    bool onlyForDeletes;
    std::function<bool(const std::wstring& path, std::optional<BriefHold>& hold)> put;
};

// Wine's delete in a folder made read-only part way answers success and leaves the file; so does
// Windows' while another program holds the file with delete sharing. Played for one path.
std::wstring gLyingAbout;
BOOL DeleteThatLeavesTheFile(HANDLE file, const std::wstring& path) {
    if (::CompareStringOrdinal(path.c_str(), -1, gLyingAbout.c_str(), -1, TRUE) == CSTR_EQUAL) return TRUE;
    FILE_DISPOSITION_INFO info{TRUE};
    return ::SetFileInformationByHandle(file, FileDispositionInfo, &info, sizeof info);
}

const Obstacle kObstacles[] = {
    {"HeldPastTheWait", false,
     [](const std::wstring& path, std::optional<BriefHold>& hold) {
         hold.emplace(path, 4 * kHeldFileWaitLimit);
         return hold->held();
     }},
    {"DeleteAnsweredButTheFileStays", true,
     [](const std::wstring& path, std::optional<BriefHold>&) {
         gLyingAbout = path;
         SystemDiskCalls().deleteOnClose = DeleteThatLeavesTheFile;
         return true;
     }},
    {"DeletedPartWay", false,
     [](const std::wstring& path, std::optional<BriefHold>&) { return ::DeleteFileW(path.c_str()) != 0; }},
};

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
std::map<std::wstring, uint64_t> FileNumbers(const std::wstring& folder, const std::wstring& prefix = L"") {
    std::map<std::wstring, uint64_t> numbers;
    WIN32_FIND_DATAW found{};
    UniqueFind search(::FindFirstFileW((folder + L"\\*").c_str(), &found));
    if (!search) return numbers;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            numbers.merge(FileNumbers(folder + L"\\" + name, prefix + name + L"\\"));
            continue;
        }
        UniqueFile file(::CreateFileW((folder + L"\\" + name).c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
        BY_HANDLE_FILE_INFORMATION info{};
        if (file && ::GetFileInformationByHandle(file.Get(), &info))
            numbers[prefix + name] = uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow;
    } while (::FindNextFileW(search.Get(), &found));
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

    Outcome Run(Procedure procedure, FakeUi& with) {
        return procedure == Procedure::Install ? InstallTranslation(game.Path(), with.desktop, with)
                                               : UninstallTranslation(game.Path(), with);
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
        if (status == step.status && !put) put = obstacle.put(path, hold);
    };
    const Outcome outcome = Run(step.procedure, ui);
    ASSERT_TRUE(put.has_value()) << "the step never started";
    ASSERT_TRUE(*put) << "the obstacle could not be put";
    hold.reset();
    SystemDiskCalls() = DiskCalls{};
    ui.onProgress = nullptr;

    const FolderState after = StateOf(game.Path());
    ExpectEveryFileOldOrNew(before.files);
    EXPECT_TRUE(FileExists(game / L"g00\\own.g00"));
    for (const auto& [name, state] : after.files)
        EXPECT_THAT(name, Not(HasSubstr(L"~velmora-"))) << "temporary file left";
    if (outcome == Outcome::Stopped) {
        ASSERT_FALSE(ui.messages.empty());
        const std::wstring& text = ui.messages.back().text;
        SCOPED_TRACE(::testing::PrintToString(text));
        Difference d = Differ(before, after);
        // What the obstacle itself did to its file is no change of the run's.
        if (std::string_view(obstacle.name) == "DeletedPartWay") {
            d.deleted.erase(step.file);
            d.written.erase(step.file);
        }
        std::set<std::wstring> written = ListedAfter(text, L"写入了 ");
        // The run wrote it; another program took it away afterwards, and the message says so.
        if (std::string_view(obstacle.name) == "DeletedPartWay") written.erase(step.file);
        for (const auto& left : ListedAfter(text, L"未能删除本程序写入的临时文件：")) {
            EXPECT_TRUE(after.files.contains(left))
                << "named as left behind but gone: " << ::testing::PrintToString(left);
            if (d.written.contains(left)) written.insert(left);
        }
        EXPECT_EQ(ListedAfter(text, L"删除了 "), d.deleted) << "the deletes told are not the disk's";
        EXPECT_EQ(written, d.written) << "the writes told are not the disk's";
        if (d.deleted.empty() && d.written.empty())
            EXPECT_THAT(text, HasSubstr(L"游戏目录中的文件都没有改动"));
        EXPECT_THAT(text, HasSubstr(step.procedure == Procedure::Install ? L"再次点击“安装汉化”"
                                                                         : L"再次点击“卸载汉化”"));
        EXPECT_THAT(text, Not(HasSubstr(L"可恢复")));
        // The advice followed: the same button finishes the job.
        FakeUi again;
        again.desktop = ui.desktop;
        EXPECT_EQ(Run(step.procedure, again), Outcome::Done);
        EXPECT_TRUE(FileExists(game / L"g00\\own.g00"));
    } else {
        // The obstacle went before the step needed the file.
        EXPECT_EQ(outcome, Outcome::Done);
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
    struct Seen {
        std::wstring caption;
        FolderLock::State lock;
        bool shutdownBlocked;
    };
    std::vector<Seen> seen;
    bool blocked = false;
    ui.onMessage = [&](const ShownMessage& m) {
        FolderLock other;
        seen.push_back({m.caption, other.Acquire(game.Path()), blocked});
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
        EXPECT_EQ(s.lock, FolderLock::State::Held)
            << "the folder is still taken under " << ::testing::PrintToString(s.caption);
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
