// CaptureXScreen: a Unix helper started from inside Wine takes the display's picture into a file.
#include "tests/gui/x_screen.h"

#include <algorithm>
#include <cctype>

#include "tests/gui/driver.h"
#include "tests/support/game_folder.h"
#include "tests/support/wine_side.h"

namespace velmora::gui {

using support::Exists;

namespace {

// The next number of a PPM header, after white space and # comments; -1 when there is none.
long ReadHeaderNumber(std::string_view bytes, std::size_t& at) {
    for (;;) {
        while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
        if (at >= bytes.size() || bytes[at] != '#') break;
        while (at < bytes.size() && bytes[at] != '\n') ++at;
    }
    long value = -1;
    while (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at]))) {
        value = (value < 0 ? 0 : value * 10) + (bytes[at++] - '0');
        if (value > 1 << 20) return -1;
    }
    return value;
}

}  // namespace

std::optional<Image> ParsePpm(std::string_view bytes) {
    if (bytes.size() < 2 || bytes.substr(0, 2) != "P6") return std::nullopt;
    std::size_t at = 2;
    const long width = ReadHeaderNumber(bytes, at);
    const long height = ReadHeaderNumber(bytes, at);
    const long maximum = ReadHeaderNumber(bytes, at);
    // One white-space character ends the header; then the rows, three bytes a pixel.
    if (width <= 0 || height <= 0 || maximum != 255 || at >= bytes.size()) return std::nullopt;
    ++at;
    if (bytes.size() - at < std::size_t(width) * std::size_t(height) * 3) return std::nullopt;
    Image image(static_cast<int>(width), static_cast<int>(height));
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x, p += 3) image.At(x, y) = {p[0], p[1], p[2]};
    return image;
}

Image Crop(const Image& image, const RECT& area) {
    const int left = std::max(0, static_cast<int>(area.left)), top = std::max(0, static_cast<int>(area.top));
    const int right = std::min(image.Width(), static_cast<int>(area.right));
    const int bottom = std::min(image.Height(), static_cast<int>(area.bottom));
    if (right <= left || bottom <= top) return {};
    Image part(right - left, bottom - top);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) part.At(x - left, y - top) = image.At(x, y);
    return part;
}

Image CaptureXScreen(const RECT& area, std::string& failure) {
    // A new name for every picture, so a late file of an earlier one is never read. The GUI tests
    // on other desktops write into the same artifacts folder, and their process ids (each desktop
    // has its own wineserver) repeat: the performance counter's value at the start keeps them apart.
    static int taken = 0;
    static const LONGLONG started = [] {
        LARGE_INTEGER now{};
        ::QueryPerformanceCounter(&now);
        return now.QuadPart;
    }();
    const std::string name = "x-screen-" + std::to_string(::GetCurrentProcessId()) + "-" +
                             std::to_string(started) + "-" + std::to_string(++taken) + ".ppm";
    const std::string unixOut = ArtifactsUnixDir() + "/" + name;
    const std::wstring out = ArtifactPath(WideFromUtf8(name));
    const std::wstring failed = out + L".failed";

    // Wine starts a Unix program given by its path like a Windows one; it hands back no
    // exit code, so the helper's outcome is its file.
    std::wstring commandLine =
        L"\"" + WindowsPathOfUnix(VELMORA_X_SCREEN_UNIX_PATH) + L"\" \"" + WideFromUtf8(unixOut) + L"\"";
    if (!support::StartUnixProgram(nullptr, commandLine)) {
        failure = "cannot start " + Utf8(commandLine) + ": error " + std::to_string(::GetLastError());
        return {};
    }

    const ULONGLONG start = ::GetTickCount64();
    while (!Exists(out) && !Exists(failed)) {
        if (::GetTickCount64() - start > kTimeoutMs) {
            failure = "no picture from " + Utf8(commandLine);
            return {};
        }
        ::Sleep(20);
    }
    if (Exists(failed)) {
        failure = ReadWhole(failed);
        ::DeleteFileW(failed.c_str());
        return {};
    }
    const std::optional<Image> screen = ParsePpm(ReadWhole(out));
    ::DeleteFileW(out.c_str());
    if (!screen) {
        failure = "not a PPM picture: " + name;
        return {};
    }
    return Crop(*screen, area);
}

}  // namespace velmora::gui
