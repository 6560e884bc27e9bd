/*
 * Draws the owner-drawn statics of the main window and makes the fonts they and the other windows
 * use. A process-wide map ties each static's handle to what it shows; TextPicture and Banner fill
 * it, DrawPicture reads it for a WM_DRAWITEM, and ForgetPicture removes an entry. Font picks the
 * first installed face of a list and caches one HFONT for each face, size and weight. A banner is
 * drawn as a fixed gradient with shapes and letters. A text picture draws its runs from left to
 * right, switching between the Latin face and the main face at each change between ASCII and
 * non-ASCII characters.
 */
#include "ui/win32/Paint.h"

#include <map>
#include <memory>
#include <tuple>

#include "ui/win32/Controls.h"

namespace kolvi::win32 {
namespace {

// runs, font, bullet and latin are used for text pictures; banner selects the banner drawing
// instead.
struct Picture {
    std::vector<Run> runs;
    HFONT font = nullptr;
    bool bullet = false;
    bool banner = false;
    HFONT latin = nullptr;
};

// A function-local static, created on first use and kept until the process ends.
std::map<HWND, Picture>& Pictures() {
    static std::map<HWND, Picture> pictures;
    return pictures;
}

// The system's calling convention, which a lambda does not have on 32-bit Windows.
int CALLBACK FaceFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM data) {
    *reinterpret_cast<bool*>(data) = true;
    // Returning 0 stops the enumeration at the first family found, since one match is enough.
    return 0;
}

// Asks GDI to enumerate families with this name in any character set; lstrcpynW cuts a longer name
// to fit LF_FACESIZE with its terminator.
bool Installed(const wchar_t* face) {
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(wanted.lfFaceName, face, LF_FACESIZE);
    bool found = false;
    HDC dc = ::GetDC(nullptr);
    ::EnumFontFamiliesExW(dc, &wanted, FaceFound, reinterpret_cast<LPARAM>(&found), 0);
    ::ReleaseDC(nullptr, dc);
    return found;
}

// A filled ellipse with no outline; the old objects are selected back before the brush is deleted,
// so it is not deleted while still selected.
void Ellipse(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
    HBRUSH brush = ::CreateSolidBrush(colour);
    HGDIOBJ oldBrush = ::SelectObject(dc, brush);
    HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(NULL_PEN));
    ::Ellipse(dc, left, top, right, bottom);
    ::SelectObject(dc, oldPen);
    ::SelectObject(dc, oldBrush);
    ::DeleteObject(brush);
}

void Fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
    RECT box{left, top, right, bottom};
    HBRUSH brush = ::CreateSolidBrush(colour);
    ::FillRect(dc, &box, brush);
    ::DeleteObject(brush);
}

// Shapes and letters use fixed device coordinates, while the gradient spans the area's width.
void DrawBanner(HDC dc, const RECT& area) {
    // Blue at the top to green at the bottom.
    const int height = area.bottom - area.top;
    // A height of zero or less draws no gradient rows.
    for (int y = 0; y < height; ++y) {
        // Each channel moves linearly with y, and integer division truncates toward zero: with
        // height 300 and y 150, r = 7 + 29*150/300 = 21, g = 70 + 109*150/300 = 124, b = 249 -
        // 245*150/300 = 127.
        const int r = 7 + (36 - 7) * y / height, g = 70 + (179 - 70) * y / height,
                  b = 249 + (4 - 249) * y / height;
        Fill(dc, area.left, y, area.right, y + 1, RGB(r, g, b));
    }
    Fill(dc, 4, 6, 9, 116, RGB(250, 220, 30));     // yellow bar
    Fill(dc, 62, 40, 67, 110, RGB(255, 150, 20));  // orange bar
    // The shapes keep to the margins beside and below the column of characters.
    Ellipse(dc, 49, 146, 71, 168, RGB(180, 230, 40));
    {
        HBRUSH brush = ::CreateSolidBrush(RGB(250, 120, 190));
        HGDIOBJ oldBrush = ::SelectObject(dc, brush);
        HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(NULL_PEN));
        ::Pie(dc, 28, 228, 72, 272, 50, 228, 28, 250);  // pink wedge
        ::SelectObject(dc, oldPen);
        ::SelectObject(dc, oldBrush);
        ::DeleteObject(brush);
    }
    const COLORREF dots[] = {RGB(255, 255, 255), RGB(255, 240, 90), RGB(255, 160, 200)};
    const POINT places[] = {{56, 124}, {66, 184}, {54, 200}, {64, 218}, {8, 134},
                            {10, 176}, {7, 214},  {14, 240}, {22, 256}};
    // Nine dots of radius 2, cycling through the three colours by i % 3.
    for (int i = 0; i < 9; ++i)
        Ellipse(dc, places[i].x - 2, places[i].y - 2, places[i].x + 2, places[i].y + 2,
                dots[i % 3]);

    ::SetBkMode(dc, TRANSPARENT);
    // The original font is kept so the DC is returned as it was.
    HGDIOBJ old = ::SelectObject(dc, UiFont(17, true));
    const COLORREF colours[] = {RGB(255, 255, 0), RGB(255, 140, 0), RGB(0, 255, 255),
                                RGB(255, 120, 200), RGB(170, 255, 80)};
    const wchar_t* letters = L"KOLVI";
    // One letter to each 20-pixel row of the column from x 14 to 54, centred in its box.
    for (int i = 0; i < 5; ++i) {
        ::SetTextColor(dc, colours[i]);
        RECT box{14, 6 + i * 20, 54, 26 + i * 20};
        ::DrawTextW(dc, letters + i, 1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    ::SelectObject(dc, UiFont(16, true));
    ::SetTextColor(dc, RGB(255, 255, 255));
    const wchar_t* chinese = L"文件切割器";
    for (int i = 0; i < 5; ++i) {
        // One character to each 22-pixel row, starting at y 112, below the letters.
        RECT box{14, 112 + i * 22, 54, 134 + i * 22};
        ::DrawTextW(dc, chinese + i, 1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    ::SelectObject(dc, old);
}

// Text is centred vertically in the area and placed from area.left; each piece is measured to
// advance x.
void DrawRuns(HDC dc, const RECT& area, const Picture& picture) {
    ::SetBkMode(dc, TRANSPARENT);
    HGDIOBJ old = ::SelectObject(dc, picture.font);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    int x = area.left;
    const int height = area.bottom - area.top;
    // A 12-pixel ball, centred vertically, with a small highlight; the text then starts 15 pixels
    // to the right.
    if (picture.bullet) {
        const int top = area.top + (height - 12) / 2;
        Ellipse(dc, x, top, x + 12, top + 12, RGB(40, 70, 190));
        Ellipse(dc, x + 3, top + 2, x + 7, top + 6, RGB(200, 220, 255));
        x += 15;
    }
    for (const Run& run : picture.runs) {
        ::SetTextColor(dc, run.colour);
        // Pieces of one script each: ASCII in the Latin face where there is one.
        std::size_t start = 0;
        while (start < run.text.size()) {
            // Splits the run into maximal pieces of ASCII or of non-ASCII characters; L"ab中c"
            // gives "ab", "中" and "c".
            const bool ascii = run.text[start] < 0x80;
            std::size_t end = start;
            while (end < run.text.size() && (run.text[end] < 0x80) == ascii) ++end;
            ::SelectObject(dc, ascii && picture.latin ? picture.latin : picture.font);
            const wchar_t* piece = run.text.c_str() + start;
            const int length = static_cast<int>(end - start);
            SIZE size{};
            ::GetTextExtentPoint32W(dc, piece, length, &size);
            ::TextOutW(dc, x, area.top + (height - size.cy) / 2, piece, length);
            x += size.cx;
            start = end;
        }
        // The gap between runs is half the height of the picture's font, measured before any Latin
        // face was selected.
        x += metrics.tmHeight / 2;
    }
    ::SelectObject(dc, old);
}

}  // namespace

// Fonts are cached and never deleted, so any caller may keep the handle. When no face is
// installed, the last one in the list is used.
HFONT Font(const std::vector<const wchar_t*>& faces, int pixels, bool bold) {
    static std::map<std::tuple<std::wstring, int, bool>, HFONT> made;
    const wchar_t* face = faces.back();
    for (const wchar_t* candidate : faces)
        if (Installed(candidate)) {
            face = candidate;
            break;
        }
    // operator[] adds a null handle on first use, and that entry is then filled.
    HFONT& font = made[{face, pixels, bold}];
    if (!font)
        font = ::CreateFontW(-pixels, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                             DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             CLEARTYPE_QUALITY, DEFAULT_PITCH, face);
    return font;
}

// UiFont and ButtonFont use the same list, so for equal pixels and weight they return the same
// cached HFONT.
HFONT UiFont(int pixels, bool bold) {
    return Font({L"Microsoft YaHei", L"SimSun", L"WenQuanYi Micro Hei", L"Tahoma"}, pixels, bold);
}

HFONT SongFont(int pixels) {
    return Font({L"SimSun", L"AR PL UMing CN", L"WenQuanYi Micro Hei", L"Tahoma"}, pixels);
}

HFONT AboutFont(int pixels) {
    return Font({L"NSimSun", L"SimSun", L"AR PL UMing CN", L"WenQuanYi Micro Hei", L"Tahoma"},
                pixels);
}

HFONT MonoFont(int pixels) {
    return Font({L"Consolas", L"DejaVu Sans Mono", L"Courier New"}, pixels);
}

HFONT ButtonFont(int pixels) {
    return Font({L"Microsoft YaHei", L"SimSun", L"WenQuanYi Micro Hei", L"Tahoma"}, pixels);
}

HWND TextPicture(HWND parent, const char* name, int left, int top, int width, int height,
                 std::vector<Run> runs, HFONT font, bool bullet, HFONT latin) {
    std::wstring text;
    // Runs joined with blanks: runs "A" and "B" give the window text "A B".
    for (const Run& run : runs) text += (text.empty() ? L"" : L" ") + run.text;
    HWND picture = ::CreateWindowExW(0, L"STATIC", text.c_str(),
                                     WS_CHILD | WS_VISIBLE | SS_OWNERDRAW, left, top, width, height,
                                     parent, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    Name(picture, name);
    // A handle that is already in the map has its picture replaced.
    Pictures()[picture] = {std::move(runs), font, bullet, false, latin};
    return picture;
}

// Named Image1; its entry has no runs or fonts, only banner set.
HWND Banner(HWND parent, int left, int top, int width, int height) {
    HWND banner =
        ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_OWNERDRAW, left, top, width,
                          height, parent, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    Name(banner, "Image1");
    Pictures()[banner] = {{}, nullptr, false, true};
    return banner;
}

// Returns false for statics not in the map, so the caller can draw other owner-drawn items itself.
bool DrawPicture(const DRAWITEMSTRUCT& item) {
    auto found = Pictures().find(item.hwndItem);
    if (found == Pictures().end()) return false;
    if (found->second.banner) {
        DrawBanner(item.hDC, item.rcItem);
    } else {
        DrawRuns(item.hDC, item.rcItem, found->second);
    }
    return true;
}

// Removing a handle that is not in the map does nothing.
void ForgetPicture(HWND picture) { Pictures().erase(picture); }

}  // namespace kolvi::win32
