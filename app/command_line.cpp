// Parsing the command line, and the exit codes of the outcomes.
#include "app/command_line.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include "app/message_pump.h"
#include "base/owners.h"
#include "base/path.h"

namespace velmora {

namespace {

// "/Install" and "-install" both give "install"; anything that is not a switch gives "".
std::wstring SwitchName(const std::wstring& argument) {
    if (argument.size() < 2 || (argument[0] != L'/' && argument[0] != L'-')) return {};
    std::wstring name = argument.substr(1);
    // Switch names are ASCII, so an invariant lower-casing is all that case-insensitivity needs.
    for (wchar_t& c : name)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return name;
}

// The procedure whose switch this is ("install" for /install).
std::optional<Procedure> ProcedureSwitch(const std::wstring& name) {
    for (const Procedure procedure : kProcedures)
        if (name == Describe(procedure).commandSwitch) return procedure;
    return std::nullopt;
}

bool IsOurSwitch(const std::wstring& name) {
    return ProcedureSwitch(name) || name == L"quiet" || name == L"desktop" || name == L"noshortcut";
}

// A folder named from its drive or server ("C:\Users\a\Desktop", "\\server\share\desk",
// "\\?\C:\..."): the shortcut must not land in whatever the current folder happens to be, and
// a switch (which begins with "/" or "-") is never taken for the folder.
bool IsFullyQualifiedFolder(const std::wstring& path) {
    const wchar_t letter = path.empty() ? L'\0' : static_cast<wchar_t>(path[0] | 0x20);  // lower case
    const bool drive = path.size() >= 3 && letter >= L'a' && letter <= L'z' && path[1] == L':' &&
                       (path[2] == L'\\' || path[2] == L'/');
    const bool server = path.size() > 2 && path[0] == L'\\' && path[1] == L'\\';
    return drive || server;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::wstring>& arguments) {
    CommandLine line;
    std::optional<Procedure> procedure;
    bool twoProcedures = false, desktopGiven = false, bad = false, ours = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::wstring name = SwitchName(arguments[i]);
        ours = ours || IsOurSwitch(name);
        if (const std::optional<Procedure> named = ProcedureSwitch(name)) {
            twoProcedures = twoProcedures || (procedure && *procedure != *named);
            procedure = named;
        } else if (name == L"quiet") {
            line.quiet = true;
        } else if (name == L"noshortcut") {
            line.noShortcut = true;
        } else if (name == L"desktop" && i + 1 < arguments.size() && !desktopGiven &&
                   IsFullyQualifiedFolder(arguments[i + 1])) {
            desktopGiven = true;
            line.desktop = WithTrailingBackslash(arguments[++i]);
        } else if (name == L"desktop" && i + 1 < arguments.size() && !desktopGiven &&
                   !arguments[i + 1].empty() && !IsOurSwitch(SwitchName(arguments[i + 1]))) {
            // A folder, but not a full path: a player who typed "Desktop" is told what is needed.
            bad = true;
            line.desktopNotFullPath = arguments[++i];
        } else {
            // Unknown, a second /desktop, or /desktop without a full folder path after it (a
            // switch that follows stays a switch, so /quiet is still noted).
            bad = true;
        }
    }
    if (!ours) {
        // None of the program's switches: a file dropped on the program's icon, or no arguments
        // at all. The notice and the window, as when started by a double-click.
        return line;
    }
    // A desktop named for a shortcut that is not to be saved contradicts itself.
    if (bad || !procedure || twoProcedures || (line.noShortcut && desktopGiven)) {
        line.bad = true;
        line.desktop.clear();
        return line;
    }
    line.desktopNotFullPath.clear();
    line.procedure = procedure;
    return line;
}

std::vector<std::wstring> ProcessArguments() {
    int count = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    const ScopeExit freeArgv([argv] { ::LocalFree(argv); });
    std::vector<std::wstring> arguments;
    for (int i = 1; argv && i < count; ++i) arguments.emplace_back(argv[i]);
    return arguments;
}

int ExitCodeFor(Outcome outcome) {
    switch (outcome) {
        case Outcome::Done: return exit_code::kDone;
        case Outcome::Refused: return exit_code::kRefused;
        case Outcome::Stopped: return exit_code::kStoppedPartWay;
        case Outcome::NotInstalled: return exit_code::kNotInstalled;
        case Outcome::Damaged: return exit_code::kDamaged;
        // Its own: the run ends with the elevated copy's (ExitCodeOfRun).
        case Outcome::HandedOver: return exit_code::kRefused;
    }
    return exit_code::kStoppedPartWay;
}

int ExitCodeOfRun(Outcome outcome, HANDLE elevated) {
    const int own = ExitCodeFor(outcome);
    DWORD code = 0;
    if (!elevated || ::WaitForSingleObject(elevated, INFINITE) != WAIT_OBJECT_0 ||
        !::GetExitCodeProcess(elevated, &code))
        return own;
    return static_cast<int>(code);
}

bool RestartedProcessDone(HANDLE process) {
    DWORD code = 0;
    return process && WaitForObjectProcessingMessages(process) && ::GetExitCodeProcess(process, &code) &&
           code == static_cast<DWORD>(exit_code::kDone);
}

}  // namespace velmora
