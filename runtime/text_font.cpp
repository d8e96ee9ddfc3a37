// The font of the window's texts: DEFAULT_GUI_FONT where it can draw them, else a face that can.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/handles.h"
#include "runtime/internal.h"
#include "runtime/runtime.h"

namespace rt::detail {
namespace {

constexpr wchar_t kNoGlyph = 0xFFFF;  // a noncharacter: no face has a glyph for it

// The characters of the template's texts drawn in the window's text font, each once. ASCII counts
// too: some Chinese faces have none of it. The status texts, set later, are no different in kind.
std::wstring characters_to_check(const WindowTemplate& window) {
    std::wstring chars;
    for (const auto& c : window.components) {
        if (c.font) continue;  // drawn in a face of its own
        for (const wchar_t* p = c.text; p && *p; ++p) {
            // Spaces and line breaks draw nothing to compare; a surrogate half can't be drawn.
            const bool surrogate = *p >= 0xD800 && *p <= 0xDFFF;
            if (*p > L' ' && !surrogate && chars.find(*p) == std::wstring::npos) chars += *p;
        }
    }
    return chars;
}

// True when the font draws every character: each one, in a cell of its own, comes out
// different from a character that no face has. One call draws them all.
bool draws_all(HFONT font, std::wstring_view chars) {
    const MemoryDc dc(CreateCompatibleDC(nullptr));
    if (!dc) return false;
    const Selection font_in(dc.get(), font);
    TEXTMETRICW tm{};
    if (!GetTextMetricsW(dc.get(), &tm)) return false;
    // Two line heights square: room for any glyph's overhang, so that no cell spills into the next.
    const int cell = 2 * std::max<int>(tm.tmHeight, 1);
    const std::wstring text = kNoGlyph + std::wstring(chars);
    const int count = static_cast<int>(text.size());
    const BITMAPINFO bi = bitmap_info(cell * count, cell);
    void* bits = nullptr;
    const GdiObject<HBITMAP> bitmap(
        CreateDIBSection(dc.get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || !bits) return false;
    const Selection bitmap_in(dc.get(), bitmap.get());
    SetTextColor(dc.get(), RGB(0, 0, 0));
    SetBkColor(dc.get(), RGB(255, 255, 255));
    const std::vector<INT> advances(text.size(), cell);
    const RECT all{0, 0, cell * count, cell};
    ExtTextOutW(dc.get(), cell / 4, cell / 4, ETO_OPAQUE, &all, text.data(),
                static_cast<UINT>(count), advances.data());
    GdiFlush();
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    const std::size_t row = static_cast<std::size_t>(cell) * count;
    for (int i = 1; i < count; ++i) {
        bool same = true;
        for (int y = 0; y < cell && same; ++y) {
            const std::uint32_t* missing = pixels + y * row;
            same =
                std::equal(missing, missing + cell, missing + static_cast<std::size_t>(i) * cell);
        }
        if (same) return false;
    }
    return true;
}

// True when Windows gives the font's own face, not a substitute for a face it lacks.
bool is_face(HFONT font, const wchar_t* face) {
    const MemoryDc dc(CreateCompatibleDC(nullptr));
    if (!dc) return false;
    const Selection font_in(dc.get(), font);
    wchar_t selected[LF_FACESIZE] = {};
    GetTextFaceW(dc.get(), LF_FACESIZE, selected);
    return lstrcmpiW(selected, face) == 0;
}

int CALLBACK add_chinese_face(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM out) {
    auto& faces = *reinterpret_cast<std::vector<std::wstring>*>(out);
    // An '@' face is the same face turned for vertical writing.
    if (lf->lfFaceName[0] != L'@' &&
        std::find(faces.begin(), faces.end(), lf->lfFaceName) == faces.end()) {
        faces.emplace_back(lf->lfFaceName);
    }
    return 1;
}

// The installed faces with the simplified-Chinese character set, in the order Windows enumerates
// them.
std::vector<std::wstring> chinese_faces() {
    std::vector<std::wstring> faces;
    const MemoryDc dc(CreateCompatibleDC(nullptr));
    if (!dc) return faces;
    LOGFONTW lf{};
    lf.lfCharSet = GB2312_CHARSET;
    EnumFontFamiliesExW(dc.get(), &lf, add_chinese_face, reinterpret_cast<LPARAM>(&faces), 0);
    return faces;
}

}  // namespace

// The window's text font is chosen before any component exists, so that each gets it with its
// creation, and again for each new DPI. The check draws the characters (rather than looking them up
// in the font's glyph table): DEFAULT_GUI_FONT's own face has no Chinese glyphs on any Windows, and
// it is Windows' font linking that draws them there. Where the GUI font is not used, the carried
// face comes first: made for these texts and smoothed at every size, it keeps their strokes where
// installed faces may not.
// Under Wine the GUI font is passed over even where it draws them. Wine draws text with FreeType
// and obeys each face's "gasp" table, and the Chinese faces a Linux system has (WenQuanYi Zen Hei)
// forbid smoothing from 9 to 16 pixels: at the GUI font's 11 pixels their thin strokes drop out,
// linked to the GUI font or not. Windows draws the GUI font's Chinese through its own font linking
// and faces, which keep their strokes.
HFONT choose_text_font(const WindowTemplate& window, int dpi) {
    const auto gui = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    // The stock font is made for the system's DPI; the texts keep its point size at the window's,
    // taken in one step from the size the system gives (by way of 96 DPI, a 13-pixel font at 120
    // would come out 10 pixels at 96, a point short).
    LOGFONTW lf{};
    GetObjectW(gui, sizeof lf, &lf);
    const int system = system_dpi();
    lf.lfHeight = system_font_height(lf.lfHeight, system, dpi);
    const std::wstring chars = characters_to_check(window);
    if (chars.empty() || (!running_under_wine() && draws_all(gui, chars))) {
        if (dpi == system) return gui;
        GdiObject<HFONT> font(CreateFontIndirectW(&lf));
        return font ? state().keep(std::move(font)) : gui;
    }
    // Another face at the GUI font's size, in the smoothing Windows is set to.
    lf.lfCharSet = GB2312_CHARSET;
    lf.lfQuality = DEFAULT_QUALITY;
    const LONG gui_weight = lf.lfWeight;
    const auto face_that_draws = [&](const wchar_t* face) -> GdiObject<HFONT> {
        lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
        lf.lfWeight = gui_weight;
        GdiObject<HFONT> font(CreateFontIndirectW(&lf));
        if (font && !draws_all(font.get(), chars)) font.reset();
        return font;
    };
    const CarriedFont& carried = window.text_face;
    if (carried.resource && carried.face && add_private_font(resource_bytes(carried.resource))) {
        // Smoothed at 11 pixels, its regular strokes come out a shade too light to read well;
        // emboldened (it has one weight) they read as the GUI font's text does on Windows. It
        // is made from these texts (the asset check holds it to them), so it draws them all
        // once it is the face Windows gives: drawing them to check would cost 10 ms of
        // every start.
        lstrcpynW(lf.lfFaceName, carried.face, LF_FACESIZE);
        lf.lfWeight = FW_SEMIBOLD;
        GdiObject<HFONT> font(CreateFontIndirectW(&lf));
        if (font && is_face(font.get(), carried.face)) return state().keep(std::move(font));
    }
    for (const auto& face : chinese_faces()) {
        if (auto font = face_that_draws(face.c_str())) {
            return state().keep(std::move(font));
        }
    }
    // Nothing else draws them: the GUI font, with boxes where it can't, as any program shows.
    return gui;
}

}  // namespace rt::detail
