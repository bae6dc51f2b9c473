// Parsing the command line, and the exit codes of the outcomes.
#include "app/command_line.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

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

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::wstring>& arguments) {
    CommandLine line;
    bool install = false, uninstall = false, desktopGiven = false, bad = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::wstring name = SwitchName(arguments[i]);
        if (name == L"install") {
            install = true;
        } else if (name == L"uninstall") {
            uninstall = true;
        } else if (name == L"quiet") {
            line.quiet = true;
        } else if (name == L"desktop" && i + 1 < arguments.size() && !desktopGiven &&
                   !arguments[i + 1].empty()) {
            desktopGiven = true;
            line.desktop = WithTrailingBackslash(arguments[++i]);
        } else {
            bad = true;  // unknown, a second /desktop, or /desktop without its folder
        }
    }
    if (bad || install == uninstall) {
        // No arguments at all is the window; anything else without exactly one procedure is bad.
        line.mode = arguments.empty() ? CommandLine::Mode::Window : CommandLine::Mode::Bad;
        line.desktop.clear();
        return line;
    }
    line.mode = install ? CommandLine::Mode::Install : CommandLine::Mode::Uninstall;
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
    }
    return exit_code::kStoppedPartWay;
}

}  // namespace velmora
