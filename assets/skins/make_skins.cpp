// Draws every skin of the virtual keyboard: for each page and shift a whole
// keyboard with the stick at rest, one with the stick moved, and a sheet of
// highlighted cells. Usage: to7_make_skins OUTPUT_DIR
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "controls/keys.h"
#include "controls/vkbd_layout.h"
#include "skin_canvas.h"

namespace {

constexpr int kPicture = 150;   // whole keyboard, square
constexpr int kTile = 64;       // highlight tiles, three by three on the sheet
constexpr int kPitch = 43;      // cell spacing on screen
constexpr int kCellCentre = 32; // from the cell's tile corner
constexpr int kCellHalf = 20;   // the drawn cell spans the centre +- this

struct skin_style {
    const char* name;
    rgba panel, panel_edge, title;
    rgba cell, cell_edge, ink, special_ink;
    rgba rest_mark;  // frames the centre cell while the stick is at rest
    rgba lit, lit_edge, lit_ink;
};

constexpr skin_style kSkins[] = {
    {"default",
     {18, 26, 52, 225}, {90, 120, 190, 255}, {170, 190, 240, 255},
     {36, 54, 100, 235}, {80, 110, 180, 255}, {255, 255, 255, 255}, {255, 205, 90, 255},
     {120, 220, 120, 255},
     {250, 200, 60, 250}, {255, 240, 170, 255}, {20, 20, 40, 255}},
    {"paper",
     {232, 224, 204, 235}, {110, 90, 70, 255}, {90, 70, 50, 255},
     {250, 246, 234, 245}, {150, 130, 105, 255}, {40, 30, 20, 255}, {165, 40, 40, 255},
     {60, 140, 60, 255},
     {55, 105, 165, 250}, {25, 60, 110, 255}, {255, 255, 255, 255}},
};

struct picture_set {
    const char* page_name;
    int page, shift;
    const char* whole;
    const char* moved;
    const char* sheet;
};
// The file names the keyboard loads, in its order.
constexpr picture_set kSets[] = {
    {"LETTERS", 0, 0, "keys.png", "keys_t.png", "keys_s.png"},
    {"LETTERS SHIFT", 0, 1, "keys_c.png", "keys_c_t.png", "keys_s_c.png"},
    {"NUMBERS", 1, 0, "nums.png", "nums_t.png", "nums_s.png"},
    {"SIGNS", 1, 1, "nums_c.png", "nums_c_t.png", "nums_s_c.png"},
};

// What a position shows: nothing where picking it types nothing.
std::string_view shown(int code) { return thom_get_key_from_ascii(code) >= 0 ? vkbd_label(code) : std::string_view{}; }
bool is_special(int code) { return code < '!' || code > '~'; }

// The four labels in the places of the buttons that pick them: Y on top,
// A on the left, X at the bottom, B on the right.
bool draw_labels(skin_canvas& c, int cx, int cy, const vkbd_cell& cell, rgba ink, rgba special_ink) {
    bool fits = true;
    for (int position = 0; position < VKBD_POSITIONS; position++) {
        std::string_view label = shown(cell[position]);
        int w = skin_text_width(label);
        int x = 0, y = 0;
        switch (position) {
        case 0: x = cx - w / 2; y = cy - 17; break;
        case 1: x = cx - 2 - w; y = cy - 5; break;
        case 2: x = cx - w / 2; y = cy + 7; break;
        case 3: x = cx + 3; y = cy - 5; break;
        }
        if (x < cx - kCellHalf + 1 || x + w > cx + kCellHalf - 1) fits = false;
        c.text(x, y, label, is_special(cell[position]) ? special_ink : ink);
    }
    return fits;
}

bool draw_whole(const skin_style& s, const picture_set& set, bool rest, const char* path) {
    skin_canvas c(kPicture, kPicture);
    c.box(0, 0, kPicture - 1, kPicture - 1, 6, s.panel);
    c.frame(0, 0, kPicture - 1, kPicture - 1, 6, s.panel_edge);
    c.text((kPicture - skin_text_width(set.page_name)) / 2, 1, set.page_name, s.title);
    bool fits = true;
    for (int row = 0; row < 3; row++)
        for (int column = 0; column < 3; column++) {
            int cx = column * kPitch + kCellCentre, cy = row * kPitch + kCellCentre;
            c.box(cx - kCellHalf, cy - kCellHalf, cx + kCellHalf, cy + kCellHalf, 4, s.cell);
            bool mark = rest && row == 1 && column == 1;
            c.frame(cx - kCellHalf, cy - kCellHalf, cx + kCellHalf, cy + kCellHalf, 4, mark ? s.rest_mark : s.cell_edge);
            if (mark) c.frame(cx - kCellHalf + 1, cy - kCellHalf + 1, cx + kCellHalf - 1, cy + kCellHalf - 1, 4, s.rest_mark);
            fits = draw_labels(c, cx, cy, modeChar[set.page][set.shift][row * 3 + column], s.ink, s.special_ink) && fits;
        }
    if (!fits) std::fprintf(stderr, "%s: a label does not fit its cell\n", path);
    return fits && c.save_png(path);
}

bool draw_sheet(const skin_style& s, const picture_set& set, const char* path) {
    skin_canvas c(3 * kTile, 3 * kTile);
    for (int row = 0; row < 3; row++)
        for (int column = 0; column < 3; column++) {
            int cx = column * kTile + kCellCentre, cy = row * kTile + kCellCentre;
            c.box(cx - kCellHalf - 2, cy - kCellHalf - 2, cx + kCellHalf + 2, cy + kCellHalf + 2, 6, s.lit_edge);
            c.box(cx - kCellHalf, cy - kCellHalf, cx + kCellHalf, cy + kCellHalf, 4, s.lit);
            draw_labels(c, cx, cy, modeChar[set.page][set.shift][row * 3 + column], s.lit_ink, s.lit_ink);
        }
    return c.save_png(path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    bool ok = true;
    for (const skin_style& s : kSkins) {
        std::filesystem::path dir = std::filesystem::path(argv[1]) / s.name;
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        for (const picture_set& set : kSets) {
            ok = draw_whole(s, set, true, (dir / set.whole).c_str()) && ok;
            ok = draw_whole(s, set, false, (dir / set.moved).c_str()) && ok;
            ok = draw_sheet(s, set, (dir / set.sheet).c_str()) && ok;
        }
    }
    if (!ok) std::fprintf(stderr, "%s: could not draw every skin\n", argv[0]);
    return ok ? 0 : 1;
}
