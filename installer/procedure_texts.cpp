// The install's and uninstall's failure messages, built from the file and the Windows reason.
#include "installer/procedure_texts.h"

#include "base/decimal.h"
#include "base/win_error.h"

namespace velmora::text {

namespace {
constexpr wchar_t kNothingChanged[] = L"游戏目录中的文件都没有改动。";

std::wstring Megabytes(uint64_t bytes) { return DecimalText((bytes + (1 << 20) - 1) >> 20) + L" MB"; }
}  // namespace

std::wstring PreflightMessage(const PreflightResult& p) {
    switch (p.obstacle) {
        case Obstacle::None: return {};
        case Obstacle::FolderDenied:
            return L"没有在游戏目录中写入文件的权限：\r\n" + p.path +
                   L"\r\n请右键点击本程序，选择“以管理员身份运行”后再试。\r\n" + kNothingChanged;
        case Obstacle::FolderFailed:
            return L"无法在游戏目录中写入文件：\r\n" + p.path + L"\r\n原因：" + WindowsErrorText(p.code) +
                   L"\r\n" + kNothingChanged;
        case Obstacle::DiskFull:
            return L"磁盘空间不足：需要约 " + Megabytes(p.needed) + L"，\r\n" + p.path + L" 所在的磁盘只剩 " +
                   Megabytes(p.available) + L"。\r\n请清理磁盘空间后再试。\r\n" + kNothingChanged;
        case Obstacle::ReadOnly:
            return L"无法替换只读文件：\r\n" + p.path + L"\r\n请在该文件的“属性”中取消“只读”后再试。\r\n" +
                   kNothingChanged;
        case Obstacle::NotAFile:
            return L"该位置是一个文件夹，无法写入文件：\r\n" + p.path + L"\r\n请移走该文件夹后再试。\r\n" +
                   kNothingChanged;
        case Obstacle::InUse:
            return L"文件正被其他程序使用：\r\n" + p.path +
                   (p.holder.empty() ? std::wstring() : L"\r\n（使用它的程序：" + p.holder + L"）") +
                   L"\r\n请先关闭游戏及其启动器后再试。\r\n" + kNothingChanged;
    }
    return {};
}

std::wstring AdminQuestion(const std::wstring& folder) {
    return L"没有在游戏目录中写入文件的权限：\r\n" + folder +
           L"\r\n游戏可能安装在 Program Files 等受保护的文件夹中。\r\n是否以管理员身份重新启动本程序？";
}

std::wstring InstallStoppedMessage(const std::wstring& path, DWORD code, bool gameFilesReplaced) {
    std::wstring text =
        L"安装没有完成。写入以下文件时出错：\r\n" + path + L"\r\n原因：" + WindowsErrorText(code);
    text += gameFilesReplaced ? L"\r\n部分游戏文件已被替换，点击“卸载汉化”可恢复游戏原有的文件。"
                              : L"\r\n游戏原有的文件没有改动。";
    return text;
}

std::wstring UninstallStoppedMessage(const std::wstring& path, DWORD code) {
    return L"卸载没有完成。处理以下文件时出错：\r\n" + path + L"\r\n原因：" + WindowsErrorText(code) +
           L"\r\n解决问题后请再次点击“卸载汉化”。";
}

std::wstring ShortcutFailedMessage(const std::wstring& path, DWORD code, const std::wstring& launcher) {
    return L"无法在桌面创建快捷方式：\r\n" + path + L"\r\n原因：" + WindowsErrorText(code) +
           L"\r\n可以直接运行游戏目录中的：\r\n" + launcher;
}

std::wstring FileTakenMessage(const std::wstring& path, bool vanished) {
    return std::wstring(L"写入完成后检查时发现文件") + (vanished ? L"已不见了" : L"已被改动") + L"：\r\n" +
           path +
           L"\r\n这通常是杀毒软件或系统安全中心把它当作威胁隔离或删除了。\r\n"
           L"请在安全软件中恢复该文件，并把游戏目录加入信任（排除）列表，然后再试一次。";
}

std::wstring WritingStatus(const std::wstring& fileName) { return L"正在写入 " + fileName + L"…"; }

std::wstring UnpackingStatus(int done, int total) {
    return L"正在解压图片 " + DecimalText(done) + L"/" + DecimalText(total) + L"…";
}

}  // namespace velmora::text
