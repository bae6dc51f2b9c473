// The messages and status lines that are built from a file, a count, the Windows reason or the
// fixed sentences.
#include "installer/procedure_texts.h"

#include <optional>

#include "base/decimal.h"
#include "base/win_error.h"

namespace velmora::text {

namespace {

// The need is rounded up and the room down, so the two never read as if the need fitted.
std::wstring MegabytesAtLeast(uint64_t bytes) { return DecimalText((bytes + (1 << 20) - 1) >> 20) + L" MB"; }
// With 5,242,881 bytes needed and 5,242,880 free, the pair reads 6 MB against 5 MB; rounding both
// to the nearest would show 5 MB twice.
std::wstring MegabytesAtMost(uint64_t bytes) { return DecimalText(bytes >> 20) + L" MB"; }

// A wait in whole seconds, rounded.
std::wstring Seconds(int milliseconds) {
    return DecimalText(static_cast<uint64_t>((milliseconds + 500) / 1000));
}

// A new line with the Windows reason.
std::wstring Reason(DWORD code) { return L"\r\n原因：" + WindowsReason(code); }

// A refusal: what stands in the way, the file, the Windows reason, then the advice.
std::wstring Refusal(const wchar_t* lead, const std::wstring& path, DWORD code, const std::wstring& advice) {
    // The inner parentheses build a std::wstring first; `lead` and the literal are both plain
    // pointers and could not be added to each other.
    return lead + (L"\r\n" + path) + Reason(code) + L"\r\n" + advice + L"\r\n" + kNothingChanged;
}

constexpr wchar_t kFolderDenied[] = L"没有在游戏目录中写入文件的权限：";
constexpr wchar_t kRunAsAdministrator[] = L"请右键点击本程序，选择“以管理员身份运行”后再试。";
// What a copy that already has administrator rights is told instead, after kHasAdministratorRights.
constexpr wchar_t kHasAdministratorRights[] = L"本程序已经有管理员权限。";
constexpr wchar_t kFolderClosedToAdministrator[] = L"请在该文件夹的“属性”→“安全”中检查权限后再试。";
constexpr wchar_t kFileClosedToAdministrator[] = L"请在该文件的“属性”→“安全”中检查权限后再试。";
constexpr wchar_t kCheckFolder[] = L"请检查该文件夹后再试。";
constexpr wchar_t kClearReadOnly[] = L"请在该文件的“属性”中取消“只读”后再试。";
// A file or folder in a game folder the user may write: its rights are what to change.
constexpr wchar_t kChangeFileRights[] =
    L"请在该文件的“属性”→“安全”中允许当前用户修改它（它属于其他用户时，请该用户或管理员更改权限或删除它）后再"
    L"试。";
constexpr wchar_t kChangeFolderRights[] =
    L"请在该文件夹的“属性”→“安全”中允许当前用户修改它（它属于其他用户时，请该用户或管理员更改权限）后再试。";
constexpr wchar_t kOpenDesktopFolder[] = L"请在该文件夹的“属性”→“安全”中允许当前用户在其中写入文件后再试。";
constexpr wchar_t kOtherDesktopFolder[] =
    L"（从命令行运行时，也可以用 /desktop 指定另一个文件夹，或用 /noshortcut 不放置快捷方式。）";

// What a refusal's advice names under Wine instead, where rights are the Unix mode.
enum class WineRights { None, File, Folder };

// The problems of the check before changing told as a plain refusal, by what the check met and
// where (nullopt: anywhere in the plan): what stands in the way, then the advice. The first row
// that fits is told.
struct RefusalText {
    Cause cause;
    std::optional<PlanPart> part;
    const wchar_t* lead;
    const wchar_t* advice;
    const wchar_t* elevatedAdvice;  // for a copy with administrator rights, after
                                    // kHasAdministratorRights; null: the same advice
    WineRights wine = WineRights::None;
    const wchar_t* also = nullptr;  // a line after the advice, on every system
};
constexpr wchar_t kFolderFailed[] = L"无法在游戏目录中写入文件：";
constexpr wchar_t kShortcutFolderMissing[] = L"找不到放置快捷方式的文件夹：";
constexpr wchar_t kNameAShortcutFolder[] =
    L"请用 /desktop 指定一个已有的文件夹（完整路径，例如 C:\\Users\\你的用户名\\Desktop）后再试。";
constexpr wchar_t kShortcutFolderDenied[] = L"无法在放置快捷方式的文件夹中写入文件：";
constexpr RefusalText kRefusals[] = {
    {Cause::Denied, PlanPart::GameFolder, kFolderDenied, kRunAsAdministrator, kFolderClosedToAdministrator,
     WineRights::Folder},
    {Cause::ReadOnly, std::nullopt, L"无法替换只读文件：", kClearReadOnly, nullptr, WineRights::File},
    {Cause::Denied, PlanPart::InnerFolder, L"没有在该文件夹中写入文件的权限：", kChangeFolderRights,
     kFolderClosedToAdministrator, WineRights::Folder},
    {Cause::Denied, PlanPart::File, L"没有修改该文件的权限：", kChangeFileRights, kFileClosedToAdministrator,
     WineRights::File},
    {Cause::NotAFile, std::nullopt, L"该位置是一个文件夹，无法写入文件：", L"请移走该文件夹后再试。",
     nullptr},
    {Cause::NotFound, PlanPart::Desktop, kShortcutFolderMissing, kNameAShortcutFolder, nullptr},
    {Cause::NotAFolder, PlanPart::Desktop, kShortcutFolderMissing, kNameAShortcutFolder, nullptr},
    {Cause::NotAFolder, std::nullopt, L"该位置是一个文件，无法在其中写入文件：",
     L"请移走或改名该文件后再试。", nullptr},
    {Cause::Denied, PlanPart::Desktop, kShortcutFolderDenied, kOpenDesktopFolder, nullptr, WineRights::Folder,
     kOtherDesktopFolder},
    {Cause::Windows, PlanPart::Desktop, kShortcutFolderDenied, kOpenDesktopFolder, nullptr,
     WineRights::Folder, kOtherDesktopFolder},
    {Cause::Link, std::nullopt,
     L"该位置是一个指向别处的链接（符号链接或目录联接），本程序不会通过它写入或删除文件：",
     L"请删除该链接，或换成真正的文件或文件夹后再试。", nullptr},
    {Cause::HardLinked, std::nullopt,
     L"该只读文件还有其他名称（硬链接），取消它的“只读”会改动每个名称下的同一个文件：", kClearReadOnly,
     nullptr},
};

// A path for a POSIX shell: in single quotes, each quote in it as '\''.
std::wstring ShellQuoted(const std::wstring& path) {
    std::wstring quoted = L"'";
    for (wchar_t c : path) quoted += c == L'\'' ? std::wstring(L"'\\''") : std::wstring(1, c);
    return quoted + L"'";
}

// Under Wine a file's or a folder's rights are its Unix mode: the Linux file manager's
// permissions or chmod in a terminal change it, not Windows' "安全" page, which Wine's dialogs do
// not have. The command names the Unix path where Wine gives one.
std::wstring WineRightsAdvice(WineRights what, const std::wstring& path, const HostSystem& system) {
    const std::wstring advice = std::wstring(L"请在 Linux 的文件管理器中打开该") +
                                (what == WineRights::File ? L"文件" : L"文件夹") +
                                L"的“属性”→“权限”，允许你的用户写入（它属于其他用户时，请该用户或 root "
                                L"更改权限），或在终端中运行";
    const std::wstring unix = system.UnixPathOf(path);
    if (unix.empty()) return advice + L" chmod u+w 允许写入后再试。";
    return advice + L"：\r\nchmod u+w " + ShellQuoted(unix) + L"\r\n然后再试。";
}

// The names joined by "、".
std::wstring NameList(const std::vector<std::wstring>& names) {
    std::wstring list;
    // The separator goes before a name, and the first one finds `list` still empty, so no mark
    // leads or trails.
    for (const std::wstring& name : names) list += (list.empty() ? L"" : L"、") + name;
    return list;
}

// What the folder holds of a game file, after "游戏目录中的 Scene.pck ".
std::wstring StateText(GameFileState state, DWORD code) {
    switch (state) {
        case GameFileState::Own: return L"是游戏原有的";
        case GameFileState::Translated: return L"是汉化版本";
        case GameFileState::Other: return L"与游戏原有的和汉化版本都不同";
        case GameFileState::Missing: return L"不存在";
        // Nothing is known of its bytes: it may well be either version, whole.
        case GameFileState::Unreadable: return L"无法读取（原因：" + WindowsReason(code) + L"）";
    }
    return L"";
}

std::wstring GameFilesLine(const GameFilesState& files) {
    const std::wstring scene = StateText(files.scene, files.sceneCode);
    const std::wstring config = StateText(files.config, files.configCode);
    if (scene == config) return L"游戏目录中的 Scene.pck 和 Gameexe.dat " + scene + L"。";
    return L"游戏目录中的 Scene.pck " + scene + L"，Gameexe.dat " + config + L"。";
}

// The changes, exactly as the journal holds them, or that nothing was changed.
std::wstring ChangesLine(const ChangeJournal& changes) {
    if (changes.empty()) return kNothingChanged;
    std::wstring text;
    if (!changes.deleted().empty() || !changes.written().empty()) {
        text = L"已做的改动：";
        if (!changes.deleted().empty()) text += L"删除了 " + NameList(changes.deleted());
        if (!changes.deleted().empty() && !changes.written().empty()) text += L"；";
        if (!changes.written().empty()) text += L"写入了 " + NameList(changes.written());
        text += L"。";
    }
    if (!changes.leftBehind().empty())
        text += (text.empty() ? L"" : L"\r\n") +
                (L"未能删除本程序写入的临时文件：" + NameList(changes.leftBehind())) + L"。";
    return text;
}

// A wait for the file that was used up. Access denied with no program named is no sure sign of
// one: the file's or the folder's rights (a file closed to reading, a folder made read-only) are
// refused that way too, and no closing of programs helps then.
std::wstring WaitedTooLongNote(const StopReport& stop, bool reading) {
    const WinFailure& f = stop.failure;
    if (f.code != ERROR_ACCESS_DENIED || !f.holder.empty()) return HeldTooLongNote(f.holder, f.heldMs);
    const std::wstring refused = reading ? L"读取" : L"修改";
    return L"\r\n等待 " + Seconds(f.heldMs) + L" 秒后仍被拒绝访问，也没有查到使用它的程序：" +
           L"可能是该文件或它所在文件夹的权限不允许" + refused +
           L"它（例如被设为只读），也可能是其他程序正在使用它。" +
           L"\r\n请检查该文件和它所在文件夹的权限，或关闭使用它的程序（或游戏及其启动器）后再试一次。";
}

// The picture archive's entry that cannot be unpacked, its reason, and what to do.
std::wstring DamagedArchiveLines(const std::wstring& entry, DWORD code) {
    return L"图片包已损坏，无法解压其中的图片：\r\n" + entry + Reason(code) +
           L"\r\n本程序文件可能在下载或复制时损坏了，请重新下载后再试。";
}

constexpr wchar_t kUnreadableAfterWriting[] = L"写入完成后检查时无法读取文件：";
constexpr wchar_t kGameFolderPathTooLong[] = L"游戏目录的路径太长。";
constexpr wchar_t kMoveGameFolder[] = L"请把游戏目录移到路径较短的文件夹（例如 D:\\Games）后再试。";

// What failed, at which file and why.
std::wstring FaultLines(const StopReport& stop) {
    const WinFailure& f = stop.failure;
    const std::wstring named = L"\r\n" + f.path + Reason(f.code);
    if (f.cause == Cause::Damaged) return DamagedArchiveLines(f.path, f.code);
    if (stop.step == ProcedureStep::Kind::Check) {
        if (f.cause == Cause::NotFound || f.cause == Cause::Changed)
            return std::wstring(L"写入完成后检查时发现文件") +
                   (f.cause == Cause::NotFound ? L"已不见了" : L"已被改动") + L"：" + named +
                   L"\r\n这通常是杀毒软件或系统安全中心把它当作威胁隔离或删除了。\r\n"
                   L"请在安全软件中恢复该文件，并把游戏目录加入信任（排除）列表。";
        if (f.cause == Cause::Held) return kUnreadableAfterWriting + named + WaitedTooLongNote(stop, true);
        return kUnreadableAfterWriting + named + L"\r\n请检查该文件的权限（或安全软件的设置）。";
    }
    const wchar_t* doing = stop.step == ProcedureStep::Kind::Delete  ? L"删除以下文件时出错："
                           : stop.step == ProcedureStep::Kind::Write ? L"写入以下文件时出错："
                                                                     : L"解压图片时出错：";
    // A delete or move the system answered while the name stayed.
    if (f.cause == Cause::NotDone)
        return doing + named +
               L"\r\nWindows "
               L"报告已删除，但该文件仍在（它可能仍被其他程序使用，或该文件夹不允许删除文件）。";
    return doing + named + (f.cause == Cause::Held ? WaitedTooLongNote(stop, false) : std::wstring());
}
}  // namespace

std::wstring WindowsReason(DWORD code) {
    const std::wstring text = SystemErrorText(code);
    // Some codes have no system text; the bare decimal number then keeps the reason line from
    // being empty.
    return text.empty() ? L"错误 " + DecimalText(code) : text;
}

std::wstring PreflightMessage(const Status& problem, const ChangePlan& plan, bool elevated,
                              const HostSystem& system) {
    if (problem) return {};
    const WinFailure& p = problem.failure();
    const PlanPart part = PartOf(p, plan);
    // A file that cannot be opened for another reason is told as one in use, too.
    if (p.cause == Cause::Held || (p.cause == Cause::Windows && part == PlanPart::File))
        return Refusal(L"文件正被其他程序使用：", p.path, p.code,
                       (p.holder.empty() ? std::wstring() : L"（使用它的程序：" + p.holder + L"）\r\n") +
                           L"请先关闭游戏及其启动器后再试。");
    const std::wstring length = DecimalText(p.path.size());
    if (p.cause == Cause::NoRoom)
        return L"磁盘空间不足：需要约 " + MegabytesAtLeast(plan.bytesNeeded) + L"，\r\n" + p.path +
               L" 所在的磁盘只剩 " + MegabytesAtMost(p.roomLeft) + L"。" + Reason(p.code) +
               L"\r\n请清理磁盘空间后再试。\r\n" + kNothingChanged;
    if (p.cause == Cause::PathTooLong && part == PlanPart::Desktop)
        return L"桌面文件夹的路径太长。本程序要在桌面写入的最长路径有 " + length + L" 个字符：\r\n" + p.path +
               Reason(p.code) + L"\r\n快捷方式无法使用超过 " + DecimalText(kLongestUsablePath) +
               L" 个字符的路径。请在桌面文件夹的“属性”→“位置”中把它移到路径较短的文件夹，"
               L"或用 /desktop 指定另一个文件夹后再试。\r\n" +
               kNothingChanged;
    if (p.cause == Cause::PathTooLong)
        return kGameFolderPathTooLong + (L"本程序要写入的最长路径有 " + length) + L" 个字符：\r\n" + p.path +
               Reason(p.code) + L"\r\n游戏和快捷方式都无法使用超过 " + DecimalText(kLongestUsablePath) +
               L" 个字符的路径。" + kMoveGameFolder + L"\r\n" + kNothingChanged;
    for (const RefusalText& r : kRefusals) {
        if (r.cause != p.cause || (r.part && *r.part != part)) continue;
        // Under Wine administrator rights change nothing: the rights advice is the same for all.
        std::wstring advice =
            system.wine && r.wine != WineRights::None ? WineRightsAdvice(r.wine, p.path, system)
            : elevated && r.elevatedAdvice ? kHasAdministratorRights + std::wstring(r.elevatedAdvice)
                                           : r.advice;
        if (r.also) advice += L"\r\n" + std::wstring(r.also);
        return Refusal(r.lead, p.path, p.code, advice);
    }
    // Any other failure (the game folder or a folder in it failing for another reason, say) is
    // told as a folder that takes no file.
    return Refusal(kFolderFailed, p.path, p.code, kCheckFolder);
}

std::wstring GameFolderPathTooLongMessage(const std::wstring& scenePath) {
    return kGameFolderPathTooLong + (L"其中 Scene.pck 的路径有 " + DecimalText(scenePath.size())) +
           L" 个字符：\r\n" + scenePath + Reason(ERROR_FILENAME_EXCED_RANGE) +
           L"\r\n游戏和 Windows 都无法使用超过 " + DecimalText(kLongestUsablePath) + L" 个字符的路径。" +
           kMoveGameFolder;
}

std::wstring FolderLockFailedMessage(const WinFailure& failure) {
    return Refusal(L"无法确认没有另一个汉化补丁程序正在使用游戏目录：", failure.path, failure.code,
                   kCheckFolder);
}

std::wstring AdminQuestion(const WinFailure& problem) {
    return kFolderDenied + (L"\r\n" + problem.path) + Reason(problem.code) +
           L"\r\n游戏可能安装在 Program Files 等受保护的文件夹中。\r\n是否以管理员身份重新启动本程序？";
}

std::wstring StopMessage(const StopReport& stop) {
    const ProcedureDescription& stopped = Describe(stop.procedure);
    std::wstring text = stopped.notFinished + FaultLines(stop);
    text += L"\r\n" + ChangesLine(stop.changes);
    if (!stop.changes.empty()) text += L"\r\n" + GameFilesLine(stop.gameFiles);
    // Pressing the same button again is safe whatever the run had done: a stopped install
    // finishes, a stopped uninstall finishes. The uninstall is no way back from a stopped
    // install: it writes the translated pictures over the game's own in g00.
    text += L"\r\n解决问题后请再次点击“" + std::wstring(stopped.button) + L"”。";
    // Wherever the launcher is there the uninstall would run, and it writes the translated pictures
    // over whatever the stopped install left of the game's own in g00 (before the unpack, all 21).
    if (stop.procedure == Procedure::Install && !stop.changes.empty() && stop.gameFiles.launcher)
        text += L"\r\n（“" + std::wstring(kUninstallButton) +
                L"”会写回游戏原有的 Scene.pck 和 Gameexe.dat，并在 g00 中写入汉化的图片。）";
    return text;
}

std::wstring ShortcutFailedMessage(const WinFailure& failure, const std::wstring& launcher) {
    const std::wstring& path = failure.path;
    const DWORD code = failure.code;
    // A link there is the player's (or somebody's) to remove: nothing is written through it.
    const std::wstring link = failure.cause == Cause::Link
                                  ? L"\r\n该位置是一个链接（指向别处，或指向不存在的位置），"
                                    L"本程序不会通过链接写入。请删除它后再试。"
                                  : L"";
    return L"无法在桌面创建快捷方式：\r\n" + path + Reason(code) + link +
           L"\r\n可以直接运行游戏目录中的：\r\n" + launcher;
}

std::wstring LeftBehindAfterInstallMessage(const std::vector<std::wstring>& paths, DWORD code) {
    std::wstring list;
    for (const std::wstring& path : paths) list += L"\r\n" + path;
    return L"汉化已经装好，但未能删除本程序写入的临时文件：" + list + (code ? Reason(code) : std::wstring()) +
           L"\r\n这不影响游戏；可以自己删除（下次安装或卸载汉化时也会删除）。";
}

std::wstring HeldTooLongNote(const std::wstring& holder, int heldMs) {
    return (holder.empty() ? std::wstring(L"\r\n它正被其他程序使用")
                           : L"\r\n它正被其他程序使用（使用它的程序：" + holder + L"）") +
           L"，等待 " + Seconds(heldMs) + L" 秒后仍未释放。\r\n请关闭该程序（或游戏及其启动器）后再试一次。";
}

std::wstring DamagedArchiveMessage(const std::wstring& entry, DWORD code) {
    return DamagedArchiveLines(entry, code) + L"\r\n" + kNothingChanged;
}

std::wstring DamagedProgramMessage() {
    return L"本程序文件已损坏（可能没有下载完整），不能用来安装或卸载汉化。\r\n请重新下载本补丁后再试。\r\n" +
           std::wstring(kNothingChanged);
}

std::wstring AnotherCopyAtWorkMessage() {
    return L"另一个汉化补丁程序正在这个游戏目录中安装或卸载汉化。\r\n请等它完成后再试，" +
           std::wstring(kNothingChanged);
}

std::wstring CommandLineUsageMessage(const std::wstring& desktopNotFullPath) {
    const std::wstring usage = kCommandLineUsage.text;
    if (desktopNotFullPath.empty()) return usage;
    // The usage's first sentence says only that the line was not understood: this one says why.
    const size_t howTo = usage.find(L"用法：");
    std::wstring why =
        L"/desktop 后面须是桌面文件夹的完整路径（从盘符或 \\\\服务器 开始，例如 "
        L"C:\\users\\steamuser\\Desktop），“" +
        desktopNotFullPath + L"”不是完整路径。\r\n";
    // A Linux folder, as a player under Wine types it: Wine shows the whole Linux tree as drive Z:,
    // so the same folder from there is the full path wanted.
    if (desktopNotFullPath[0] == L'/') {
        std::wstring onDriveZ = L"Z:" + desktopNotFullPath;
        for (wchar_t& c : onDriveZ)
            if (c == L'/') c = L'\\';
        why += L"Linux 的文件夹在 Wine 的 Z: 盘上：这个文件夹是 " + onDriveZ + L"。\r\n";
    }
    return why + (howTo == std::wstring::npos ? usage : usage.substr(howTo));
}

std::wstring DeletingStatus(const std::wstring& fileName) { return L"正在删除 " + fileName + L"…"; }

std::wstring WritingStatus(const std::wstring& fileName) { return L"正在写入 " + fileName + L"…"; }

std::wstring PauseStatus(int milliseconds) { return L"请稍候 " + Seconds(milliseconds) + L" 秒…"; }

std::wstring WaitingForFileStatus(const std::wstring& fileName) {
    return L"正在等待其他程序释放 " + fileName + L"…";
}

// `done` is worked out from a percentage, not counted: at 50 % of 7 members the caller passes (350
// + 50) / 100 = 4. `total` includes the archive's folder entries.
std::wstring UnpackingStatus(int done, int total) {
    return L"正在解压图片 " + DecimalText(done) + L"/" + DecimalText(total) + L"…";
}

}  // namespace velmora::text
