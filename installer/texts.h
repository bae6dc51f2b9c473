// The fixed texts and captions of the probe, the procedures and the command line, each sentence
// once. The texts built from a file, a count or a reason (and from the sentences here) are in
// procedure_texts.h; the window's title and its forum button's texts in app/window_texts.h.
#pragma once

namespace velmora::text {

// The buttons that start the procedures; the stop messages name them too.
inline constexpr wchar_t kInstallButton[] = L"安装汉化";
inline constexpr wchar_t kUninstallButton[] = L"卸载汉化";

// A message box whose text never changes: its text and its caption belong together.
struct FixedBox {
    const wchar_t* text;
    const wchar_t* caption;
};

// Game directory probe: Scene.pck is not next to the installer.
inline constexpr FixedBox kNotGameFolder = {
    L"请放到《Velmora》的游戏目录下运行，谢谢！\r\n或者您还没有安装游戏。请安装游戏后复制到游戏目录下运行",
    L"Σ(っ °Д °;)っ出现错误了"};

// Game directory probe: the notice of the translators' terms before the window appears.
inline constexpr FixedBox kTermsNotice = {
    L"本补丁仅供学习交流使用，请于下载后24小时内删除~！\r\n请勿将汉化用于商业用途，谢谢！\r\n"
    L"汉化已集成修正补丁，请勿重复安装！",
    L"这是说明"};

// Install and uninstall.
inline constexpr FixedBox kInstallDone = {L"汉化安装成功，请运行桌面的快捷方式进入游戏", L"成功啦"};
inline constexpr FixedBox kNotInstalled = {L"您还没有安装汉化", L"错误"};
inline constexpr FixedBox kUninstallDone = {L"《Velmora》汉化卸载成功，感谢使用！", L"成功"};

inline constexpr wchar_t kInstallFailedCaption[] = L"安装失败";
inline constexpr wchar_t kUninstallFailedCaption[] = L"卸载失败";
// The first sentence of the message of a procedure that stopped part way.
inline constexpr wchar_t kInstallNotFinished[] = L"安装没有完成。";
inline constexpr wchar_t kUninstallNotFinished[] = L"卸载没有完成。";
inline constexpr wchar_t kAdminCaption[] = L"需要管理员权限";
inline constexpr wchar_t kShortcutFailedCaption[] = L"未能创建快捷方式";
inline constexpr wchar_t kLeftBehindCaption[] = L"未能删除临时文件";

// The last line of every message of a procedure that stopped before its first change.
inline constexpr wchar_t kNothingChanged[] = L"游戏目录中的文件都没有改动。";

// A payload entry in the program file differs from what the build put in (DamagedProgramMessage).
inline constexpr wchar_t kDamagedProgramCaption[] = L"程序文件已损坏";

// The command line was not understood: how to use it.
inline constexpr FixedBox kCommandLineUsage = {
    L"无法识别的命令行参数。用法：\r\n"
    L"VelmoraPatch.exe [/install | /uninstall] [/quiet]\r\n"
    L"                 [/desktop \"桌面文件夹\" | /noshortcut]\r\n"
    L"  /install    立即安装汉化\r\n"
    L"  /uninstall  立即卸载汉化\r\n"
    L"  /quiet      不显示任何对话框，提示写到标准错误输出\r\n"
    L"  /desktop    放置快捷方式的桌面文件夹\r\n"
    L"  /noshortcut 不放置桌面快捷方式\r\n"
    L"退出码：0 完成；1 不在游戏目录中；2 检查未通过，没有改动；3 中途停止；"
    L"4 没有安装汉化；5 程序文件已损坏；64 参数有误",
    L"命令行参数有误"};

// Status lines of the progress strip while a procedure runs; the ones built from a file name
// are in procedure_texts.h.
inline constexpr wchar_t kCheckingFolderStatus[] = L"正在检查游戏目录…";
inline constexpr wchar_t kCheckingWrittenStatus[] = L"正在检查写入的文件…";

// Shown as the reason a log-off or shutdown waits while a procedure runs.
inline constexpr wchar_t kInstallingShutdownReason[] = L"正在安装汉化，请稍候…";
inline constexpr wchar_t kUninstallingShutdownReason[] = L"正在卸载汉化，请稍候…";

// The desktop shortcut to the launcher: its name and description.
inline constexpr wchar_t kShortcutName[] = L"Velmora";
inline constexpr wchar_t kShortcutDescription[] = L"Quillet汉化组";

}  // namespace velmora::text
