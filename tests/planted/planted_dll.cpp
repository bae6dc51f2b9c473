// A DLL planted beside the installer under the name of a system DLL. Loaded, it leaves a file
// beside itself, its own name with ".loaded" added, and otherwise does nothing: it exports
// nothing, so a program that took it for the real one would go on only until it called into it.
// No C runtime (it stands in for msvcrt.dll too): kernel32 alone, and DllMain as its entry point.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    wchar_t marker[MAX_PATH + 16];
    const DWORD length = ::GetModuleFileNameW(instance, marker, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return TRUE;
    ::lstrcatW(marker, L".loaded");
    HANDLE file =
        ::CreateFileW(marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
    return TRUE;
}
