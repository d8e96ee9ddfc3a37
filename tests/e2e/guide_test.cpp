// The players' guide against the real exe's window: its hotkey table and the about page's pointer.
//   e2e_guide <path of README.zh-CN.md>   (a Linux path: Wine finds the drive that holds it)
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

// The guide's section whose first table lists the hotkeys, one row per help line.
constexpr wchar_t kHotkeySection[] = L"## 热键";

std::wstring widen(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                      static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(n, L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                        out.data(), n);
    return out;
}

// The guide's path as given on the command line. CTest hands over a Linux path; Wine's own
// kernel32 knows which drive (the harness's Y:) holds it.
std::wstring guide_path() {
    if (__argc < 2) return {};
    const std::string arg = __argv[1];
    if (arg.front() != '/') return widen(arg);
    using ToDos = wchar_t* (*)(const char*);
    const auto to_dos = reinterpret_cast<ToDos>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
    if (!to_dos) return widen(arg);
    wchar_t* dos = to_dos(arg.c_str());
    if (!dos) return {};
    std::wstring out(dos);
    HeapFree(GetProcessHeap(), 0, dos);
    return out;
}

// Lines split at LF, each without its CR.
std::vector<std::wstring> lines_of(const std::wstring& text) {
    std::vector<std::wstring> out;
    std::wistringstream in(text);
    for (std::wstring line; std::getline(in, line, L'\n');) {
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

// Runs of spaces and tabs become one space; none at either end.
std::wstring normalised(const std::wstring& s) {
    std::wstring out;
    bool gap = false;
    for (wchar_t c : s) {
        if (c == L' ' || c == L'\t') {
            gap = !out.empty();
            continue;
        }
        if (gap) out += L' ';
        gap = false;
        out += c;
    }
    return out;
}

bool starts_with(const std::wstring& s, const wchar_t* prefix) {
    return s.rfind(prefix, 0) == 0;
}

// The help text's hotkey lines: those that name a modifier and a key, as "Ctrl + F1    …".
std::vector<std::wstring> help_hotkey_lines(const std::wstring& help) {
    std::vector<std::wstring> out;
    for (const auto& line : lines_of(help)) {
        if (starts_with(line, L"Ctrl + ") || starts_with(line, L"Shift + ")) {
            out.push_back(normalised(line));
        }
    }
    return out;
}

// The rows of the first table in the hotkey section, below its header, each row's cells joined
// by one space.
std::vector<std::wstring> guide_hotkey_rows(const std::wstring& guide) {
    std::vector<std::wstring> rows;
    bool in_section = false;
    int table_line = 0;
    for (const auto& line : lines_of(guide)) {
        if (starts_with(line, L"## ")) {
            if (in_section) break;
            in_section = normalised(line) == kHotkeySection;
            continue;
        }
        if (!in_section) continue;
        if (!starts_with(line, L"|")) {
            if (table_line > 0) break;
            continue;
        }
        if (table_line++ < 2) continue;  // the header and its rule
        std::wstring row;
        std::wistringstream cells(line.substr(1));
        for (std::wstring cell; std::getline(cells, cell, L'|');) {
            const std::wstring c = normalised(cell);
            if (c.empty()) continue;
            if (!row.empty()) row += L' ';
            row += c;
        }
        rows.push_back(row);
    }
    return rows;
}

std::string listed(const std::vector<std::wstring>& lines) {
    std::string out;
    for (const auto& l : lines) out += "  [" + utf8(l) + "]\n";
    return out;
}

class GuideTest : public ::testing::Test {
  protected:
    void SetUp() override {
        path_ = guide_path();
        ASSERT_FALSE(path_.empty()) << "usage: e2e_guide <path of README.zh-CN.md>";
        std::ifstream in(std::filesystem::path(path_), std::ios::binary);
        ASSERT_TRUE(in) << "cannot read " << utf8(path_);
        guide_ = widen(std::string(std::istreambuf_iterator<char>(in), {}));
        ASSERT_FALSE(guide_.empty());

        trainer_ = start_trainer();
        main_ = trainer_->window(kTrainerTitle);
        ASSERT_NE(main_, nullptr);
    }

    std::wstring path_;
    std::wstring guide_;
    std::unique_ptr<Process> trainer_;
    HWND main_ = nullptr;
};

TEST_F(GuideTest, HotkeyTableHasTheWindowsThirteenHelpLinesInOrder) {
    const auto help = help_hotkey_lines(text_of(component(main_, kHelp)));
    ASSERT_EQ(help.size(), 13u) << "hotkey lines in the window's help text:\n" << listed(help);
    const auto guide = guide_hotkey_rows(guide_);
    EXPECT_TEXT_EQ(guide, help) << "the guide's table under \"" << utf8(kHotkeySection) << "\":\n"
                                << listed(guide) << "the window's help lines:\n"
                                << listed(help);
}

TEST_F(GuideTest, AboutPageNamesTheGuidesFile) {
    const std::wstring name = path_.substr(path_.find_last_of(L"\\/") + 1);
    std::wstring entry;
    for (const auto& line : lines_of(text_of(component(main_, kAbout)))) {
        if (starts_with(line, L"使用说明")) entry = line;
    }
    EXPECT_NE(entry.find(name), std::wstring::npos)
        << "the about page's entry: [" << utf8(entry) << "], the guide: " << utf8(name);
}

}  // namespace
}  // namespace e2e
