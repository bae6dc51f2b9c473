// The texts and captions the installer shows the user, in one place.
#pragma once

namespace velmora::text {

// Game directory probe: Scene.pck is not next to the installer.
inline constexpr wchar_t kNotGameFolderText[] =
    L"请放到《Velmora》的游戏目录下运行，谢谢！\r\n或者您还没有安装游戏。请安装游戏后复制到游戏目录下运行";
inline constexpr wchar_t kNotGameFolderCaption[] = L"Σ(っ °Д °;)っ出现错误了";

// Game directory probe: the usage notice before the window appears.
inline constexpr wchar_t kUsageNoticeText[] =
    L"本补丁仅供学习交流使用，请于下载后24小时内删除~！\r\n请勿将汉化用于商业用途，谢谢！\r\n"
    L"汉化已集成修正补丁，请勿重复安装！";
inline constexpr wchar_t kUsageNoticeCaption[] = L"这是说明";

}  // namespace velmora::text
