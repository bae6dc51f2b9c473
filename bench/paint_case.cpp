// The window's first paint (the decode and the scaling of its picture) and its later paints,
// against the decode alone and against a window whose picture is already scaled.
#include "bench/paint_case.h"

#include "app/background_picture.h"
#include "app/dpi.h"
#include "app/main_window.h"
#include "base/owners.h"

namespace velmora::bench {

namespace {

// The picture's size on the window's 788 × 444 client area (788 / 1280 of it).
constexpr int kDrawnWidth = 788;
constexpr int kDrawnHeight = 443;
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr const wchar_t* kFloorClass = L"VelmoraBench.ScaledPicture";

// One paint as GDI would make it: a memory DC for the picture, the stretch mode, one StretchBlt
// (mode 0: a BitBlt of a bitmap that already has the size drawn).
double TimeStretch(HDC target, HGDIOBJ bitmap, int width, int height, int mode) {
    const double start = NowMs();
    UniqueMemoryDc source(::CreateCompatibleDC(target));
    if (!source) return -1;
    ScopedSelectObject pictureIn(source.Get(), bitmap);
    BOOL drawn;
    if (mode == 0) {
        drawn = ::BitBlt(target, 0, 0, width, height, source.Get(), 0, 0, SRCCOPY);
    } else {
        ::SetStretchBltMode(target, mode);
        ::SetBrushOrgEx(target, 0, 0, nullptr);
        drawn =
            ::StretchBlt(target, 0, 0, kDrawnWidth, kDrawnHeight, source.Get(), 0, 0, width, height, SRCCOPY);
    }
    ::GdiFlush();
    const double ms = NowMs() - start;
    return drawn ? ms : -1;
}

// Messages the window left behind (its WM_QUIT among them) go, so later cases start clean.
void DrainMessages() {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        if (message.message != WM_QUIT) ::DispatchMessageW(&message);
}

// The window shown without its paint, then the paint of its client area alone (its buttons
// paint themselves), timed.
double TimeFirstPaint(HWND window) {
    ::ShowWindow(window, SW_SHOWNOACTIVATE);
    const double start = NowMs();
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_NOCHILDREN);
    ::GdiFlush();
    return NowMs() - start;
}

class NoActions final : public WindowActions {
   public:
    void Created(UserInterface&) override {}
    void ProcedureClicked(Procedure, UserInterface&) override {}
    void ForumClicked(UserInterface&) override {}
};

// The installer's window, built as at start-up, its picture decoded and scaled by its first paint.
double TimeMainWindowFirstPaint() {
    NoActions actions;
    double ms = -1;
    {
        MainWindow window(actions);
        if (window.Create(::GetModuleHandleW(nullptr), 0, 0)) ms = TimeFirstPaint(window.Handle());
    }
    DrainMessages();
    return ms;
}

// The floor: a window of the same size and styles that copies a picture scaled beforehand and
// fills the rest, as the installer's window does from its second paint on.
LRESULT CALLBACK FloorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ERASEBKGND) return 1;
    if (message != WM_PAINT) return ::DefWindowProcW(window, message, wParam, lParam);
    UniquePaintDc paint(window);
    const auto* picture = reinterpret_cast<const PictureDib*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!paint.Get() || !picture) return 0;
    UniqueMemoryDc source(::CreateCompatibleDC(paint.Get()));
    ScopedSelectObject pictureIn(source.Get(), picture->bitmap.Get());
    ::BitBlt(paint.Get(), 0, 0, picture->width, picture->height, source.Get(), 0, 0, SRCCOPY);
    ::ExcludeClipRect(paint.Get(), 0, 0, picture->width, picture->height);
    const RECT area = paint.UpdateArea();
    ::FillRect(paint.Get(), &area, ::GetSysColorBrush(COLOR_BTNFACE));
    return 0;
}

double TimeFloorWindowFirstPaint(const PictureDib& scaled) {
    // As large as the installer's window on this screen (it is built at the top-left corner).
    const SIZE size = MainWindowFit(SystemDpi(), WorkAreaOf(RECT{0, 0, 1, 1})).size;
    HWND window = ::CreateWindowExW(0, kFloorClass, L"floor", kWindowStyle, 0, 0, size.cx, size.cy, nullptr,
                                    nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (!window) return -1;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&scaled));
    const double ms = TimeFirstPaint(window);
    ::DestroyWindow(window);
    DrainMessages();
    return ms;
}

}  // namespace

void AddPaintRows(Table& main, Table& ways) {
    Say("first paint");
    WNDCLASSEXW floorClass{};
    floorClass.cbSize = sizeof floorClass;
    floorClass.lpfnWndProc = FloorProc;
    floorClass.hInstance = ::GetModuleHandleW(nullptr);
    floorClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    floorClass.lpszClassName = kFloorClass;
    ::RegisterClassExW(&floorClass);

    const std::span<const std::byte> jpeg = EmbeddedBackgroundJpeg();
    const PictureDib picture = DecodeJpeg(jpeg);
    const PictureDib scaled = ScalePicture(picture, kDrawnWidth, kDrawnHeight);
    // The stretches and copies go into a bitmap like the window's client area, compatible with the screen.
    UniqueWindowDc screen(nullptr);
    UniqueMemoryDc target(::CreateCompatibleDC(screen.Get()));
    UniqueBitmap canvas(::CreateCompatibleBitmap(screen.Get(), kDrawnWidth, kDrawnHeight));
    std::vector<double> medians(8, -1);
    if (picture && scaled && target && canvas) {
        ScopedSelectObject canvasIn(target.Get(), canvas.Get());
        HDC dc = target.Get();
        const auto decode = [&](bool scale) {
            const double start = NowMs();
            const PictureDib decoded = DecodeJpeg(jpeg);
            const PictureDib copy = scale ? ScalePicture(decoded, kDrawnWidth, kDrawnHeight) : PictureDib();
            const double ms = NowMs() - start;
            return decoded && (copy || !scale) ? ms : -1;
        };
        medians = MeasureInTurn({
            [&] { return decode(false); },
            [&] { return decode(true); },
            [&] { return TimeMainWindowFirstPaint(); },
            [&] { return TimeFloorWindowFirstPaint(scaled); },
            [&] {
                const double start = NowMs();
                const PictureDib copy = ScalePicture(picture, kDrawnWidth, kDrawnHeight);
                return copy ? NowMs() - start : -1;
            },
            [&] { return TimeStretch(dc, picture.bitmap.Get(), picture.width, picture.height, HALFTONE); },
            [&] {
                return TimeStretch(dc, picture.bitmap.Get(), picture.width, picture.height, COLORONCOLOR);
            },
            [&] { return TimeStretch(dc, scaled.bitmap.Get(), kDrawnWidth, kDrawnHeight, 0); },
        });
    }
    ::UnregisterClassW(kFloorClass, ::GetModuleHandleW(nullptr));
    const double decodeMs = medians[0], decodeAndScaleMs = medians[1], windowMs = medians[2],
                 floorMs = medians[3], scaleMs = medians[4], halftoneMs = medians[5], colourMs = medians[6],
                 copyMs = medians[7];
    const double megapixels = picture.width * static_cast<double>(picture.height) / 1e6;

    main.AddRow(
        Row{Format("First paint: decode the %d×%d background", picture.width, picture.height),
            Milliseconds(decodeMs), "—", "—",
            Format("%.1f ms per megapixel; %.0f KB JPEG", decodeMs / megapixels, jpeg.size() / 1024.0)});
    main.AddRow(
        Row{Format("First paint: decode and scale to %d×%d", kDrawnWidth, kDrawnHeight),
            Milliseconds(decodeAndScaleMs), Milliseconds(decodeMs), Ratio(decodeAndScaleMs, decodeMs),
            Format("baseline: the decode alone; the scale alone %.2f ms (a HALFTONE StretchBlt %.1f ms)",
                   scaleMs, halftoneMs)});
    main.AddRow(Row{"First paint of the window's client area", Milliseconds(windowMs), Milliseconds(floorMs),
                    Ratio(windowMs, floorMs),
                    Format("baseline: a window drawing a picture scaled beforehand; %s the decode alone",
                           Ratio(windowMs, decodeMs).c_str())});
    main.AddRow(Row{Format("Later paint: BitBlt of the copy scaled once, %d×%d", kDrawnWidth, kDrawnHeight),
                    Milliseconds(copyMs), Milliseconds(halftoneMs), Ratio(copyMs, halftoneMs),
                    "baseline: a HALFTONE StretchBlt of the decoded picture on every paint"});
    ways.Add({"ScalePicture (area average, once, at the first paint: what the window does)",
              Milliseconds(scaleMs), Ratio(scaleMs, scaleMs)});
    ways.Add({"StretchBlt HALFTONE", Milliseconds(halftoneMs), Ratio(halftoneMs, scaleMs)});
    ways.Add({"StretchBlt COLORONCOLOR", Milliseconds(colourMs), Ratio(colourMs, scaleMs)});
    ways.Add(
        {"BitBlt of the copy scaled once (every later paint)", Milliseconds(copyMs), Ratio(copyMs, scaleMs)});
}

}  // namespace velmora::bench
