// Loading Windows' own DLLs from the system folder, and the resolver of the program's delay-loaded
// imports (cmake/DelayedImports.cmake), which loads their DLLs that way.
#include "base/system_library.h"

#include <string>

namespace velmora {

namespace {

using SetDefaultDllDirectoriesProc = BOOL(WINAPI*)(DWORD);

// Looked up at run time: Windows 7 has it only with KB2533623, and where it is missing the
// LOAD_LIBRARY_SEARCH_ flags are missing too (which is how its documentation says to tell).
SetDefaultDllDirectoriesProc SetDefaultDllDirectoriesOfSystem() {
    HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    return kernel ? reinterpret_cast<SetDefaultDllDirectoriesProc>(
                        ::GetProcAddress(kernel, "SetDefaultDllDirectories"))
                  : nullptr;
}

}  // namespace

bool LoadDllsFromSystemFolderOnly() {
    const SetDefaultDllDirectoriesProc setDefault = SetDefaultDllDirectoriesOfSystem();
    return setDefault && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

UniqueModule LoadSystemLibrary(std::wstring_view name) {
    const std::wstring bareName(name);
    if (SetDefaultDllDirectoriesOfSystem())
        return UniqueModule(::LoadLibraryExW(bareName.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
    wchar_t folder[MAX_PATH];
    const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    // The altered search order puts the loaded DLL's own folder, the system folder, in the place
    // of the program's folder for the DLLs it imports.
    const std::wstring path = std::wstring(folder, length) + L'\\' + bareName;
    return UniqueModule(::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
}

}  // namespace velmora

// A delay-loaded DLL as its stubs know it: the name, and the module once loaded.
struct VelmoraDelayedDll {
    const char* name;
    HMODULE module;
};

// Called by the stub of a delay-loaded function at its first call: the function, also stored in
// its import pointer, so later calls go straight to it. Before its first DLL is loaded, the
// search is restricted to the system folder (whichever comes first, wWinMain or a call from a
// static constructor), so what that DLL loads later by name comes from there as well. A DLL or a
// function that is missing ends the program as the loader's refusal to start it would have.
extern "C" FARPROC WINAPI VelmoraResolveDelayedImport(VelmoraDelayedDll* dll, const char* function,
                                                      FARPROC* slot) {
    HMODULE module = static_cast<HMODULE>(
        ::InterlockedCompareExchangePointer(reinterpret_cast<void**>(&dll->module), nullptr, nullptr));
    if (!module) {
        velmora::LoadDllsFromSystemFolderOnly();
        std::wstring name;
        for (const char* c = dll->name; *c; ++c) name.push_back(static_cast<unsigned char>(*c));
        module = velmora::LoadSystemLibrary(name).Release();
        if (!module) ::RaiseException(STATUS_DLL_NOT_FOUND, EXCEPTION_NONCONTINUABLE, 0, nullptr);
        // Two threads may load it at once: one reference is kept, the other given back.
        if (HMODULE first = static_cast<HMODULE>(::InterlockedCompareExchangePointer(
                reinterpret_cast<void**>(&dll->module), module, nullptr))) {
            ::FreeLibrary(module);
            module = first;
        }
    }
    const FARPROC address = ::GetProcAddress(module, function);
    if (!address) ::RaiseException(STATUS_ENTRYPOINT_NOT_FOUND, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    ::InterlockedExchangePointer(reinterpret_cast<void**>(slot), reinterpret_cast<void*>(address));
    return address;
}
