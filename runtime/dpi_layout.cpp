// The window laid out for its screen's DPI: each component's font and rectangle, at the start and
// again whenever Windows says the DPI changed.
#include <windows.h>
// commctrl.h needs windows.h first.
#include <commctrl.h>

#include <utility>
#include <vector>

#include "runtime/handles.h"
#include "runtime/internal.h"

namespace rt::detail {
namespace {

// A component's own font at the window's DPI, else the window's text font.
HFONT font_for(const ComponentTemplate& entry) {
    if (!entry.font) return state().text_font;
    LOGFONTW lf{};
    lf.lfHeight = font_height(entry.font->height, state().dpi);
    lf.lfWeight = entry.font->weight;
    // The template gives size, weight and face; the rest are the runtime's normal settings.
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfOutPrecision = 0;
    lf.lfClipPrecision = 0;
    lf.lfQuality = PROOF_QUALITY;
    lf.lfPitchAndFamily = 0;
    lstrcpynW(lf.lfFaceName, entry.font->face ? entry.font->face : L"", LF_FACESIZE);
    return state().keep(GdiObject<HFONT>(CreateFontIndirectW(&lf)));
}

// What a component's text needs of its rectangle at the window's DPI: a button its caption on one
// line inside the skin's inset, a label its text shown whole. A text set later is not measured.
Extent text_needs(const ComponentState& c, const Box& box) {
    const ComponentTemplate& t = *c.entry;
    const bool label = t.kind == Kind::Label || t.kind == Kind::TransparentLabel;
    if (!t.text || !*t.text || (t.kind != Kind::Button && !label)) return {};
    // Nor a text in a face of its own, which the program may make available only later (the
    // calligraphy, when first shown): Wine keeps the stand-in face of a font used before that.
    if (t.font) return {};
    const MemoryDc dc(CreateCompatibleDC(nullptr));
    if (!dc) return {};
    const Selection font_in(dc.get(), c.font);
    if (t.kind == Kind::Button) {
        RECT r{};
        DrawTextW(dc.get(), t.text, -1, &r, DT_SINGLELINE | DT_CALCRECT);
        return {r.right + 2 * scaled(kButtonInsetX) + scaled(kButtonPush),
                r.bottom + 2 * scaled(kButtonInsetY) + scaled(kButtonPush)};
    }
    const TextRoom room = text_room(dc.get(), t.text, box.width(), label_flags(t.align));
    // A border takes its width on each side.
    const int border = t.border == Border::None ? 0 : 2 * system_metric(SM_CYEDGE, state().dpi);
    return {0, room.height + border};
}

// The tab control's room around a tab's title: Windows' own at 96 DPI, which it doesn't scale.
constexpr int kTabPaddingX = 6, kTabPaddingY = 3;

}  // namespace

void lay_out_at(int dpi) {
    auto& s = state();
    s.dpi = dpi;
    s.text_font = choose_text_font(*s.window_template, dpi);
    s.title_font = choose_title_font(s.text_font, dpi);
    for (auto& c : s.components) c.font = font_for(*c.entry);
    s.boxes = layout(s.window_template->components, dpi, [&](std::size_t i, const Box& box) {
        return text_needs(s.components[i], box);
    });
}

void set_tab_padding(HWND tab) {
    SendMessageW(tab, TCM_SETPADDING, 0, MAKELPARAM(scaled(kTabPaddingX), scaled(kTabPaddingY)));
}

void lay_out_again(int dpi, const RECT* window) {
    auto& s = state();
    if (!s.main || dpi <= 0) return;
    // The fonts in use go once every window has its new one.
    const std::vector<GdiObject<HFONT>> old_fonts = std::move(s.fonts);
    s.fonts.clear();
    lay_out_at(dpi);

    RECT r{};
    if (window) {
        r = *window;
    } else {
        RECT was{};
        GetWindowRect(s.main, &was);
        const int w = scaled(s.window_template->width), h = scaled(s.window_template->height);
        r.left = (was.left + was.right - w) / 2;
        r.top = (was.top + was.bottom - h) / 2;
        r.right = r.left + w;
        r.bottom = r.top + h;
    }
    SendMessageW(s.main, WM_SETFONT, reinterpret_cast<WPARAM>(s.text_font), FALSE);
    set_icons(dpi);
    SetWindowPos(s.main, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    for (std::size_t i = 0; i < s.components.size(); ++i) {
        ComponentState& c = s.components[i];
        if (!c.hwnd) continue;
        SendMessageW(c.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(c.font), FALSE);
        if (c.entry->kind == Kind::TabControl) set_tab_padding(c.hwnd);
        const Box& b = s.boxes[i];
        SetWindowPos(c.hwnd, nullptr, b.left, b.top, c.written_width.at(dpi, b.width()),
                     c.written_height.at(dpi, b.height()), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (s.window_template->dpi_changed) s.window_template->dpi_changed();
    RedrawWindow(s.main, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

}  // namespace rt::detail
