// What the installer shows at start-up, word for word, as UTF-8 like the driver's events.
#pragma once

#include <string>

namespace velmora::gui {

inline const std::string kErrorCaption = "Σ(っ °Д °;)っ出现错误了";
inline const std::string kErrorText =
    "请放到《Velmora》的游戏目录下运行，谢谢！\r\n或者您还没有安装游戏。请安装游戏后复制到游戏目录下运行";
inline const std::string kNoticeCaption = "这是说明";
inline const std::string kNoticeText =
    "本补丁仅供学习交流使用，请于下载后24小时内删除~！\r\n请勿将汉化用于商业用途，谢谢！\r\n"
    "汉化已集成修正补丁，请勿重复安装！";
inline const std::string kWindowTitle = "《Velmora》汉化0.99补丁安装与卸载器 ByZevrel";

}  // namespace velmora::gui
