// Skins: one directory of twelve pictures each under ./graphics/.
#include "controls/vkbd_skin.h"

#include <SDL.h>
#include <SDL_image.h>
#include <strings.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "controls/vkbd.h"
#include "host/draw.h"

int psp_kbd_skin = -1;
int psp_kbd_last_skin = 0;

namespace {

vkbd_dir_lister loc_dir_lister = nullptr;

constexpr const char* kSkinRoot = "./graphics/";
constexpr int kMaxSkins = 128;

// In keyBits order: page x 6 + shift x 3 + role (whole at rest, whole with
// the stick moved, highlight sheet).
constexpr std::array<const char*, VKBD_PICTURES> guiStrings = {
    "/keys.png", "/keys_t.png", "/keys_s.png", "/keys_c.png", "/keys_c_t.png", "/keys_s_c.png",
    "/nums.png", "/nums_t.png", "/nums_s.png", "/nums_c.png", "/nums_c_t.png", "/nums_s_c.png",
};

struct surface_free {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using picture = std::unique_ptr<SDL_Surface, surface_free>;
using picture_set = std::array<picture, VKBD_PICTURES>;

picture_set keyBits;
bool initialized = false;
int loc_loaded_skin = -1;  // the skin keyBits came from
bool psp_kbd_skin_first = true;
std::vector<std::string> psp_kbd_skin_dir;

// Empty on success, else the path of the picture that failed.
std::string load_set(int skin, picture_set& set) {
    for (int i = 0; i < VKBD_PICTURES; i++) {
        std::string path = kSkinRoot + psp_kbd_skin_dir[skin] + guiStrings[i];
        set[i].reset(IMG_Load(path.c_str()));
        if (!set[i]) {
            set = {};
            return path;
        }
    }
    return {};
}

[[noreturn]] void fail(const char* format, const char* what) {
    std::printf(format, what);
    psp_sdl_exit(1);
}

void list_skins() {
    psp_kbd_skin_first = false;
    psp_kbd_skin_dir.clear();
    if (loc_dir_lister) loc_dir_lister(kSkinRoot, kMaxSkins, psp_kbd_skin_dir);
    if (psp_kbd_skin_dir.empty()) fail("no keyboard skin in %s directory !\n", kSkinRoot);
    psp_kbd_last_skin = static_cast<int>(psp_kbd_skin_dir.size()) - 1;
    if (psp_kbd_skin >= 0 && psp_kbd_skin <= psp_kbd_last_skin) return;
    psp_kbd_skin = 0;
    for (int i = 0; i <= psp_kbd_last_skin; i++)
        if (strcasecmp(psp_kbd_skin_dir[i].c_str(), "default/") == 0) {
            psp_kbd_skin = i;
            break;
        }
}

}  // namespace

SDL_Surface* vkbd_skin_picture(int index) {
    return initialized && index >= 0 && index < VKBD_PICTURES ? keyBits[index].get() : nullptr;
}

int vkbd_load() {
    if (initialized) return 1;
    if (psp_kbd_skin_first) list_skins();
    // Only the skin the program starts with may end it: without pictures
    // there is no keyboard to show.
    std::string failed = load_set(psp_kbd_skin, keyBits);
    if (!failed.empty()) fail("can't load image %s\n", failed.c_str());
    initialized = true;
    loc_loaded_skin = psp_kbd_skin;
    return 1;
}

// A skin with a missing picture is refused and the current one kept.
void vkbd_change_skin() {
    if (!initialized || psp_kbd_skin_first) {
        vkbd_load();
        return;
    }
    if (psp_kbd_skin < 0 || psp_kbd_skin > psp_kbd_last_skin) psp_kbd_skin = loc_loaded_skin;
    picture_set fresh;
    std::string failed = load_set(psp_kbd_skin, fresh);
    if (!failed.empty()) {
        std::printf("can't load image %s\n", failed.c_str());
        std::fflush(stdout);
        psp_kbd_skin = loc_loaded_skin;
        return;
    }
    keyBits = std::move(fresh);
    loc_loaded_skin = psp_kbd_skin;
}

const char* vkbd_skin_name() {
    if (psp_kbd_skin < 0 || psp_kbd_skin >= static_cast<int>(psp_kbd_skin_dir.size())) return "";
    return psp_kbd_skin_dir[psp_kbd_skin].c_str();
}

void vkbd_set_dir_lister(vkbd_dir_lister list) { loc_dir_lister = list; }
