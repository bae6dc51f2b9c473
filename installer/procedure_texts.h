// What the install and uninstall say to the user.
#pragma once

#include <string>

#include "installer/preflight.h"

namespace velmora::text {

inline constexpr wchar_t kInstallDone[] = L"汉化安装成功，请运行桌面的快捷方式进入游戏";
inline constexpr wchar_t kInstallDoneCaption[] = L"成功啦";
inline constexpr wchar_t kNotInstalled[] = L"您还没有安装汉化";
inline constexpr wchar_t kNotInstalledCaption[] = L"错误";
inline constexpr wchar_t kUninstallDone[] = L"《Velmora》汉化卸载成功，感谢使用！";
inline constexpr wchar_t kUninstallDoneCaption[] = L"成功";

inline constexpr wchar_t kInstallFailedCaption[] = L"安装失败";
inline constexpr wchar_t kUninstallFailedCaption[] = L"卸载失败";
inline constexpr wchar_t kAdminCaption[] = L"需要管理员权限";
inline constexpr wchar_t kShortcutFailedCaption[] = L"未能创建快捷方式";

// Why a check before the first change failed, and what to do; nothing was changed.
std::wstring PreflightMessage(const PreflightResult& problem);

// The question asked when the user may not change the game folder.
std::wstring AdminQuestion(const std::wstring& folder);

// A step that failed after files were changed: the file, the Windows reason, and the way back.
std::wstring InstallStoppedMessage(const std::wstring& path, DWORD code, bool gameFilesReplaced);
std::wstring UninstallStoppedMessage(const std::wstring& path, DWORD code);
std::wstring ShortcutFailedMessage(const std::wstring& path, DWORD code, const std::wstring& launcher);

// A file that was written and then vanished or changed, probably taken by security software.
std::wstring FileTakenMessage(const std::wstring& path, bool vanished);

// Status lines while a procedure runs.
std::wstring WritingStatus(const std::wstring& fileName);
std::wstring UnpackingStatus(int done, int total);

}  // namespace velmora::text
