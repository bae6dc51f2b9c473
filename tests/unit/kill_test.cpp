// The install and the uninstall killed at the start of each step in turn, in a child process
// of this test program: every game file must be old or new and whole, and a new run of the same
// procedure must finish the job and leave exactly the files of a run that was never stopped.
#include <gtest/gtest.h>
#include <objbase.h>

#include <functional>

#include "base/owners.h"
#include "base/path.h"
#include "fake_ui.h"
#include "installer/archive_listing.h"
#include "installer/install.h"
#include "installer/procedure_description.h"
#include "installer/procedure_table.h"
#include "installer/run_procedure.h"
#include "installer/temp_file.h"
#include "payload/catalogue.h"
#include "tests/support/game_folder.h"
#include "tests/unit/own_files.h"

namespace velmora::testing {
namespace {

using support::FileExists;
using support::GameFolder;
using support::Snapshot;
using support::WriteText;

constexpr wchar_t kKillVariable[] = L"VELMORA_KILL_AT";
constexpr UINT kKilled = 77;
constexpr wchar_t kChildTest[] = L"KillChild.DISABLED_DiesWhenTheNamedStepStarts";

// The child's orders, in one variable: procedure, step, game folder, desktop folder.
struct Orders {
    Procedure procedure;
    std::wstring step, game, desktop;
};

std::wstring Encode(const Orders& o) {
    return std::wstring(o.procedure == Procedure::Install ? L"install" : L"uninstall") + L"|" + o.step +
           L"|" + o.game + L"|" + o.desktop;
}

std::optional<Orders> Decode(std::wstring text) {
    std::vector<std::wstring> parts;
    for (size_t bar; (bar = text.find(L'|')) != std::wstring::npos; text.erase(0, bar + 1))
        parts.push_back(text.substr(0, bar));
    parts.push_back(text);
    if (parts.size() != 4) return std::nullopt;
    return Orders{parts[0] == L"install" ? Procedure::Install : Procedure::Uninstall, parts[1], parts[2],
                  parts[3]};
}

// The child: runs the real procedure and ends itself the moment the named step starts (a status
// line, a pause or a message, each as the fake interface sees it).
TEST(KillChild, DISABLED_DiesWhenTheNamedStepStarts) {
    wchar_t buffer[4096] = {};
    const DWORD length = ::GetEnvironmentVariableW(kKillVariable, buffer, 4096);
    ASSERT_GT(length, 0u) << "started without orders";
    const auto orders = Decode(std::wstring(buffer, length));
    ASSERT_TRUE(orders.has_value());
    ::CoInitialize(nullptr);
    FakeUi ui;
    ui.desktop = orders->desktop;
    const auto dieAt = [&](const std::wstring& event) {
        if (event.starts_with(orders->step)) ::TerminateProcess(::GetCurrentProcess(), kKilled);
    };
    ui.onProgress = dieAt;
    ui.onPause = [&](int ms) { dieAt(L"pause:" + std::to_wstring(ms)); };
    ui.onMessage = [&](const ShownMessage& m) { dieAt(L"message:" + m.caption); };
    RunProcedure(orders->procedure, orders->game, ui.desktop, ui);
    ADD_FAILURE() << "the procedure ended without reaching the step";
}

// Starts this program again to run the child test; its exit code.
DWORD RunChild(const Orders& orders) {
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command =
        L"\"" + std::wstring(self) + L"\" --gtest_also_run_disabled_tests --gtest_filter=" + kChildTest;
    ::SetEnvironmentVariableW(kKillVariable, Encode(orders).c_str());
    STARTUPINFOW startup{sizeof startup};
    PROCESS_INFORMATION info{};
    const BOOL started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                          nullptr, &startup, &info);
    ::SetEnvironmentVariableW(kKillVariable, nullptr);
    if (!started) {
        ADD_FAILURE() << "cannot start the child, error " << ::GetLastError();
        return 0;
    }
    UniqueHandle process(info.hProcess);
    UniqueHandle thread(info.hThread);
    // A guard against a child that hangs, not a measure of anything.
    EXPECT_EQ(::WaitForSingleObject(process.Get(), 90000), WAIT_OBJECT_0);
    DWORD code = 0;
    ::GetExitCodeProcess(process.Get(), &code);
    return code;
}

struct KillCase {
    std::string name;
    Procedure procedure;
    std::wstring step;
};

class KillTest : public ::testing::TestWithParam<KillCase> {
   protected:
    void SetUp() override { ::CoInitialize(nullptr); }
    void TearDown() override { ::CoUninitialize(); }

    // The folder as a player has it before the procedure: for the uninstall, after an install.
    void Prepare(const GameFolder& game, const GameFolder& desktop) {
        PutTheGamesOwnFiles(game.Path());
        WriteText(game / L"reg.ini", "[reg]");
        ::CreateDirectoryW((game / L"g00").c_str(), nullptr);
        WriteText(game / L"g00\\foreign.g00", "not one of ours");
        // The install takes away what a stopped uninstall left; an uninstall runs after an install.
        if (GetParam().procedure == Procedure::Install)
            WriteText(game / L"data2.bin", "left by an uninstall");
        if (GetParam().procedure == Procedure::Uninstall) {
            FakeUi ui;
            ui.desktop = desktop.Path() + L"\\";
            InstallTranslation(game.Path(), ui.desktop, ui);
            ASSERT_EQ(ui.messages.size(), 1u);
            ASSERT_EQ(ui.messages[0].caption, L"成功啦");
            WriteText(game / L"patch.xp3", "xp3");
        }
    }

    // Runs the procedure once, in-process and to the end; the success caption it showed.
    std::wstring RunToTheEnd(const GameFolder& game, const GameFolder& desktop) {
        FakeUi ui;
        ui.desktop = desktop.Path() + L"\\";
        RunProcedure(GetParam().procedure, game.Path(), ui.desktop, ui);
        return ui.messages.empty() ? std::wstring() : ui.messages[0].caption;
    }

    std::wstring SuccessCaption() const {
        return GetParam().procedure == Procedure::Install ? L"成功啦" : L"成功";
    }
};

bool IsScratch(const std::wstring& relative) {
    const std::wstring bare = relative.substr(relative.rfind(L'\\') + 1);
    return relative == L"data.bin" || relative == L"data2.bin" || IsTemporaryName(bare);
}

TEST_P(KillTest, EveryFileOldOrNewAndTheNextRunFinishes) {
    // What a run that is never stopped leaves.
    GameFolder reference, referenceDesktop{L"", L"desktop"};
    Prepare(reference, referenceDesktop);
    ASSERT_EQ(RunToTheEnd(reference, referenceDesktop), SuccessCaption());
    const auto complete = Snapshot(reference.Path());

    GameFolder game, desktop{L"", L"desktop"};
    Prepare(game, desktop);
    const auto before = Snapshot(game.Path());
    ASSERT_EQ(RunChild({GetParam().procedure, GetParam().step, game.Path(), desktop.Path() + L"\\"}), kKilled)
        << "the child did not die at its step";

    const auto killed = Snapshot(game.Path());
    for (const auto& [name, state] : killed) {
        if (IsScratch(name)) continue;
        const auto old = before.find(name);
        const auto done = complete.find(name);
        const bool isOld = old != before.end() && old->second == state;
        const bool isNew = done != complete.end() && done->second == state;
        EXPECT_TRUE(isOld || isNew) << "neither old nor new: " << name;
    }
    for (const auto& [name, state] : complete) {
        if (before.contains(name)) {
            EXPECT_TRUE(killed.contains(name)) << "gone: " << name;
        }
    }

    EXPECT_EQ(RunToTheEnd(game, desktop), SuccessCaption()) << "the next run does not finish the job";
    EXPECT_EQ(Snapshot(game.Path()), complete);
    if (GetParam().procedure == Procedure::Install) {
        EXPECT_TRUE(FileExists(desktop / L"Velmora.lnk"));
    }
}

// The procedure killed where each of its steps starts, as the steps' own table lists them, and at
// the points between: the check before changing, half-way through the pictures, the success box.
std::vector<KillCase> KillCases() {
    const int pictures =
        static_cast<int>(ListArchive(PayloadCatalogue::Get(PayloadId::PictureArchive).bytes)->size());
    std::vector<KillCase> cases;
    const auto add = [&](Procedure procedure, const ProcedureTable& table) {
        const std::string which = procedure == Procedure::Install ? "Install" : "Uninstall";
        cases.push_back({which + "AtTheCheck", procedure, L"正在检查游戏目录…"});
        for (size_t i = 0; i < table.size(); ++i) {
            const ProcedureStep& step = table[i];
            std::string name = which + "Step" + std::to_string(i + 1);
            for (wchar_t c : std::wstring(BareName(step.file)))
                if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9'))
                    name += static_cast<char>(c);
            const std::wstring at = step.kind == ProcedureStep::Kind::Pause
                                        ? L"pause:" + std::to_wstring(step.milliseconds)
                                        : StepStatus(step, pictures);
            cases.push_back({name, procedure, at});
            if (step.kind == ProcedureStep::Kind::Unpack)
                cases.push_back({which + "HalfWayThroughThePictures", procedure, L"正在解压图片 10/"});
        }
    };
    add(Procedure::Install, Describe(Procedure::Install).table({}));
    cases.push_back({"InstallAtSuccessMessage", Procedure::Install, L"message:成功啦"});
    // The uninstall of a folder that holds the xp3 patch too (Prepare puts it there).
    add(Procedure::Uninstall, Describe(Procedure::Uninstall).table({L"mirelo_chs.exe", L"patch.xp3"}));
    return cases;
}
INSTANTIATE_TEST_SUITE_P(Steps, KillTest, ::testing::ValuesIn(KillCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::testing
