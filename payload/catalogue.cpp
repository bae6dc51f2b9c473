// Hands out the payload entries straight from the program's resources.
#include "payload/catalogue.h"

#include <windows.h>

#include "payload/resource_ids.h"

namespace velmora {

// Turns a payload id into its resource number and input name, and finds its bytes in the running
// program's own resources. Get goes through ResourceId and keeps no state, so each call repeats
// the lookup. Numbers follow the enum's order: if the first is 101, TranslatedScene, at position
// 2, is 103, so reordering the enum shifts them.
int PayloadCatalogue::ResourceId(PayloadId id) { return IDR_PAYLOAD_FIRST + static_cast<int>(id); }

const wchar_t* PayloadCatalogue::InputName(PayloadId id) {
    switch (id) {
        case PayloadId::PictureArchive: return L"translated/g00.zip";
        case PayloadId::TranslatedExecutable: return L"translated/mirelo_chs.exe";
        case PayloadId::TranslatedScene: return L"translated/Scene.pck";
        case PayloadId::SupportLibrary: return L"translated/SiglusUniversalPatch.dll";
        case PayloadId::TranslatedConfig: return L"translated/Gameexe.dat";
        case PayloadId::SupportSettings: return L"translated/SiglusEnginePatch.ini";
        case PayloadId::StockScene: return L"stock/Scene.pck";
        case PayloadId::StockConfig: return L"stock/Gameexe.dat";
    }
    // Reached only by a value outside the enum; callers get an empty string, not null.
    return L"";
}

PayloadEntry PayloadCatalogue::Get(PayloadId id) {
    // LockResource points into the mapped image, so the range lives as long as the module.
    HMODULE module = ::GetModuleHandleW(nullptr);
    // Type 10 is spelt in its wide form because RT_RCDATA itself changes with the UNICODE macro.
    HRSRC info =
        ::FindResourceW(module, MAKEINTRESOURCEW(ResourceId(id)), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    if (!info) return {id, {}};
    HGLOBAL loaded = ::LoadResource(module, info);
    const void* data = loaded ? ::LockResource(loaded) : nullptr;
    if (!data) return {id, {}};
    // The locked pointer carries no length, so the size is asked of the resource's directory
    // entry.
    return {id, {static_cast<const std::byte*>(data), ::SizeofResource(module, info)}};
}

}  // namespace velmora
