// The window's JPEG decoder on the embedded picture, and the StretchBlt a later paint does.
#include "bench/paint_case.h"

#include "app/background_picture.h"
#include "base/owners.h"

namespace velmora::bench {

namespace {

// The picture's size on the window's 788 × 444 client area (788 / 1280 of it).
constexpr int kDrawnWidth = 788;
constexpr int kDrawnHeight = 443;

// One later paint as the window makes it: a memory DC for the picture, the stretch mode, one
// StretchBlt (mode 0: a BitBlt of a bitmap that already has the size drawn).
double TimePaint(HDC target, HGDIOBJ bitmap, int width, int height, int mode) {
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

}  // namespace

void AddPaintRows(Table& main, Table& ways) {
    Say("first paint");
    const std::span<const std::byte> jpeg = EmbeddedBackgroundJpeg();
    int width = 0, height = 0;
    const double decodeMs = MeasureOne([&] {
        const double start = NowMs();
        const DecodedPicture picture = DecodeJpeg(jpeg);
        const double ms = NowMs() - start;
        width = picture.width;
        height = picture.height;
        return picture ? ms : -1;
    });
    const double megapixels = width * static_cast<double>(height) / 1e6;

    // The paints go into a bitmap like the window's client area, compatible with the screen.
    const DecodedPicture picture = DecodeJpeg(jpeg);
    UniqueWindowDc screen(nullptr);
    UniqueMemoryDc target(::CreateCompatibleDC(screen.Get()));
    UniqueBitmap canvas(::CreateCompatibleBitmap(screen.Get(), kDrawnWidth, kDrawnHeight));
    UniqueBitmap scaled(::CreateCompatibleBitmap(screen.Get(), kDrawnWidth, kDrawnHeight));
    std::vector<double> paints = {-1, -1, -1};
    if (picture && target && canvas && scaled) {
        {
            // A copy scaled once, for the BitBlt a later paint could make instead.
            ScopedSelectObject scaledIn(target.Get(), scaled.Get());
            TimePaint(target.Get(), picture.bitmap.Get(), picture.width, picture.height, HALFTONE);
        }
        ScopedSelectObject canvasIn(target.Get(), canvas.Get());
        HDC dc = target.Get();
        HGDIOBJ full = picture.bitmap.Get();
        const int w = picture.width, h = picture.height;
        paints = MeasureInTurn({[&] { return TimePaint(dc, full, w, h, HALFTONE); },
                                [&] { return TimePaint(dc, full, w, h, COLORONCOLOR); },
                                [&] { return TimePaint(dc, scaled.Get(), kDrawnWidth, kDrawnHeight, 0); }});
    }
    // The window scales the picture once, at its first paint, and copies from that afterwards.
    const double scaleMs = paints[0], paintMs = paints[2];

    main.AddRow(Row{Format("First paint: decode the %d×%d background", width, height), Milliseconds(decodeMs),
                    "—", "—",
                    Format("%.1f ms per megapixel; then %.1f ms to scale it once; %.0f KB JPEG",
                           decodeMs / megapixels, scaleMs, jpeg.size() / 1024.0)});
    main.AddRow(Row{Format("Later paint: BitBlt of the copy scaled once, %d×%d", kDrawnWidth, kDrawnHeight),
                    Milliseconds(paintMs), Milliseconds(scaleMs), Ratio(paintMs, scaleMs),
                    "baseline: a HALFTONE StretchBlt of the decoded picture on every paint"});
    ways.Add({"StretchBlt HALFTONE (once, at the first paint)", Milliseconds(paints[0]),
              Ratio(paints[0], paints[0])});
    ways.Add({"StretchBlt COLORONCOLOR", Milliseconds(paints[1]), Ratio(paints[1], paints[0])});
    ways.Add({"BitBlt of the copy scaled once (what the window does)", Milliseconds(paints[2]),
              Ratio(paints[2], paints[0])});
}

}  // namespace velmora::bench
