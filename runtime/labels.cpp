// Painting of the labels: opaque ones on the face colour, see-through ones over their parent.
#include <windows.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/handles.h"
#include "runtime/internal.h"
#include "runtime/runtime.h"

namespace rt::detail {
namespace {

constexpr wchar_t kEllipsis[] = L"\u2026";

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

// True when the text, laid out as DrawText lays it out, shows whole in r.
bool shows_whole(HDC dc, std::wstring_view text, const RECT& r, UINT flags) {
    const TextRoom room = text_room(dc, text, r.right - r.left, flags);
    return room.width <= r.right - r.left && room.height <= r.bottom - r.top;
}

// A path's shorter forms, longest first, each with an ellipsis for the folders it leaves out:
// the root ("E:\") and the first folder stay, and the file with its folder, as long as they can
// ("E:\a\…\y\z"); then only the root and the file with its folder ("E:\…\y\z"); then the file.
std::vector<std::wstring> shorter_paths(std::wstring_view path) {
    std::size_t root = 0;
    if (path.size() >= 3 && path[1] == L':' && path[2] == L'\\') root = 3;
    std::vector<std::wstring_view> parts;  // the folders and the file, each with its own '\'
    for (std::size_t at = root; at < path.size();) {
        std::size_t end = path.find(L'\\', at);
        end = end == std::wstring_view::npos ? path.size() : end + 1;
        parts.push_back(path.substr(at, end - at));
        at = end;
    }
    std::vector<std::wstring> forms;
    const auto form = [&](std::wstring_view head, std::size_t kept_tail) {
        std::wstring s(head);
        s += kEllipsis;
        s += L'\\';
        for (std::size_t i = parts.size() - kept_tail; i < parts.size(); ++i) s += parts[i];
        forms.push_back(std::move(s));
    };
    const std::size_t n = parts.size();
    const std::wstring_view head = path.substr(0, root + (n > 0 ? parts[0].size() : 0));
    // Left out: folders 1 .. n - 1 - kept, for as many kept as leave at least one out.
    for (std::size_t kept = n >= 3 ? n - 2 : 0; kept >= 2; --kept) form(head, kept);
    if (n >= 3) form(path.substr(0, root), 2);
    if (n >= 2) {
        std::wstring last(kEllipsis);
        last += L'\\';
        last += parts.back();
        forms.push_back(std::move(last));
    }
    return forms;
}

// What the label shows of its caption: the whole of it where it fits, else the caption with its
// path in the longest shorter form that fits, else with its shortest one.
std::wstring fitted(HDC dc, const ComponentState& c, const RECT& r, UINT flags) {
    const std::wstring& text = c.caption;
    if (c.path.length == 0) return text;
    if (shows_whole(dc, text, r, flags)) return text;
    const std::wstring_view path = std::wstring_view(text).substr(c.path.begin, c.path.length);
    std::wstring shown;
    for (const std::wstring& shorter : shorter_paths(path)) {
        shown = text.substr(0, c.path.begin) + shorter + text.substr(c.path.begin + c.path.length);
        if (shows_whole(dc, shown, r, flags)) break;
    }
    return shown.empty() ? text : shown;
}

}  // namespace

UINT label_flags(Align align) {
    // No '&' of a path may turn into an underline.
    return DT_WORDBREAK | DT_NOPREFIX | (align == Align::Center ? DT_CENTER : 0);
}

TextRoom text_room(HDC dc, std::wstring_view text, int width, UINT flags) {
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    RECT laid{0, 0, width, 0};
    DrawTextW(dc, text.data(), static_cast<int>(text.size()), &laid, flags | DT_CALCRECT);
    const int pitch = std::max<int>(tm.tmHeight, 1);
    const int lines = std::max<int>((laid.bottom + pitch - 1) / pitch, 1);
    return {static_cast<int>(laid.right - laid.left), (lines - 1) * pitch + tm.tmAscent};
}

void paint_label(HWND hwnd, const ComponentState& c) {
    const bool opaque = c.entry->kind == Kind::Label;
    const PaintScope paint(hwnd);
    HDC dc = paint.dc();
    RECT r;
    GetClientRect(hwnd, &r);
    if (opaque) FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
    const Selection font_in(dc, font ? font : state().text_font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, c.entry->text_color);
    UINT flags = label_flags(c.entry->align);
    // A caption that is one path is one line: its folders, shortened, rather than half a line
    // more of them.
    if (c.path.length != 0 && c.path.length == c.caption.size()) {
        flags = (flags & ~DT_WORDBREAK) | DT_SINGLELINE;
    }
    const std::wstring shown = fitted(dc, c, r, flags);
    if (opaque || !draw_key_coloured_text(hwnd, dc, shown, r, flags, c.entry->text_color)) {
        DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &r, flags);
    }
}

}  // namespace rt::detail
