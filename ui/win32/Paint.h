#pragma once
// The pictures of the main window drawn with GDI: the banner, and texts on a transparent
// ground (field labels, help and about lines), as owner-drawn static controls.
#include <windows.h>

#include <string>
#include <vector>

namespace kolvi::win32 {

// The first installed face of faces at a height of pixels; kept for the program's life.
HFONT Font(const std::vector<const wchar_t*>& faces, int pixels, bool bold = false);
HFONT UiFont(int pixels, bool bold = false);
HFONT SongFont(int pixels);
HFONT AboutFont(int pixels);
// Monospaced Latin letters in which l, 1 and I differ.
HFONT MonoFont(int pixels);
HFONT ButtonFont(int pixels);

struct Run {
    std::wstring text;
    COLORREF colour;
};

// An owner-drawn static showing runs of text one after another, on the parent's ground;
// with bullet, a small ball stands before them. Its window text is the runs joined by
// blanks, for tests and tools.
// With latin, the ASCII letters of the runs are drawn in that face.
HWND TextPicture(HWND parent, const char* name, int left, int top, int width, int height,
                 std::vector<Run> runs, HFONT font, bool bullet = false, HFONT latin = nullptr);

// The banner at the window's left edge.
HWND Banner(HWND parent, int left, int top, int width, int height);

// Draws an owner-drawn picture; true when item was one of ours.
bool DrawPicture(const DRAWITEMSTRUCT& item);
void ForgetPicture(HWND picture);

}  // namespace kolvi::win32
