// The eight payload entries carried in the program file, and the names they are written under.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace velmora {

enum class PayloadId {
    PictureArchive,
    TranslatedExecutable,
    TranslatedScene,
    SupportLibrary,
    TranslatedConfig,
    SupportSettings,
    StockScene,
    StockConfig,
};

inline constexpr std::array<PayloadId, 8> kAllPayloadIds = {
    PayloadId::PictureArchive, PayloadId::TranslatedExecutable, PayloadId::TranslatedScene,
    PayloadId::SupportLibrary, PayloadId::TranslatedConfig,     PayloadId::SupportSettings,
    PayloadId::StockScene,     PayloadId::StockConfig,
};

// A read-only byte range inside the loaded program image, valid until exit.
struct PayloadEntry {
    PayloadId id;
    std::span<const std::byte> bytes;
    // False when the program file has no such resource. An input may be empty (a settings file
    // without settings is one): its resource is there, with no bytes.
    bool found = false;
};

class PayloadCatalogue {
   public:
    // The entry's bytes as stored in the program's resources: no copy, no decompression.
    // An entry that is missing from the resources (a broken build) comes back empty and not found.
    static PayloadEntry Get(PayloadId id);
    // The resource id under which the build stores the entry.
    static int ResourceId(PayloadId id);
    // The CRC-32 of the entry's input as the build read it.
    static uint32_t ExpectedCrc32(PayloadId id);
    // The input file name under the payload folder, such as L"translated/Scene.pck".
    static const wchar_t* InputName(PayloadId id);
};

// Names inside the game folder. Each begins with a backslash and is appended to the run directory.
namespace relative_name {
inline constexpr wchar_t kScene[] = L"\\Scene.pck";
inline constexpr wchar_t kConfig[] = L"\\Gameexe.dat";
inline constexpr wchar_t kLauncher[] = L"\\mirelo_chs.exe";
inline constexpr wchar_t kSupportLibrary[] = L"\\SiglusUniversalPatch.dll";
inline constexpr wchar_t kSupportSettings[] = L"\\SiglusEnginePatch.ini";
inline constexpr wchar_t kPictures[] = L"\\g00";
inline constexpr wchar_t kInstallArchive[] = L"\\data.bin";
inline constexpr wchar_t kUninstallArchive[] = L"\\data2.bin";
inline constexpr wchar_t kRegistration[] = L"\\reg.ini";
inline constexpr wchar_t kXp3Patch[] = L"\\patch.xp3";
inline constexpr wchar_t kRoot[] = L"\\";
}  // namespace relative_name

}  // namespace velmora
