// Painting of the labels: opaque ones on the face colour, see-through ones over their parent.
#include <windows.h>

#include <string_view>

#include "runtime/handles.h"
#include "runtime/internal.h"
#include "runtime/runtime.h"

namespace rt::detail {
namespace {

// Draws text of the layered window's colour key so that every text pixel is exactly the key
// (see-through); false, drawing nothing, when colour is not the key of the label's window.
bool draw_key_coloured_text(HWND label, HDC dc, std::wstring_view text, RECT& r, UINT flags,
                            COLORREF colour) {
    HWND top = GetAncestor(label, GA_ROOT);
    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD how = 0;
    if (!top || !(GetWindowLongW(top, GWL_EXSTYLE) & WS_EX_LAYERED) ||
        !GetLayeredWindowAttributes(top, &key, &alpha, &how) || !(how & LWA_COLORKEY) ||
        key != colour) {
        return false;
    }
    // Smoothed glyph edges would blend the key with the background into visible colours: fill
    // the glyphs' outlines instead, so every pixel of the text is exactly the key.
    if (!BeginPath(dc)) return false;
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, text.data(), static_cast<int>(text.size()), &r, flags);
    if (!EndPath(dc)) return false;
    SetDCBrushColor(dc, colour);
    const Selection brush(dc, GetStockObject(DC_BRUSH));
    SetPolyFillMode(dc, WINDING);
    return FillPath(dc) != FALSE;
}

}  // namespace

void paint_label(HWND hwnd, const ComponentState& c) {
    const bool opaque = c.spec->kind == Kind::Label;
    const PaintScope paint(hwnd);
    HDC dc = paint.dc();
    RECT r;
    GetClientRect(hwnd, &r);
    if (opaque) FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
    const Selection font_in(dc, font ? font : state().text_font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, c.spec->text_color);
    UINT flags = DT_WORDBREAK;
    if (!opaque) flags |= DT_VCENTER | DT_NOCLIP;
    if (c.spec->align == Align::Center) flags |= DT_CENTER;
    if (opaque || !draw_key_coloured_text(hwnd, dc, c.caption, r, flags, c.spec->text_color)) {
        DrawTextW(dc, c.caption.c_str(), static_cast<int>(c.caption.size()), &r, flags);
    }
}

}  // namespace rt::detail
