// Surfaces in memory: their pixel formats, fills and blits.
#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/surface.h"

namespace {

// Keeps a surface together with the format and the pixels that its pointers lead to. Each store is
// held by unique_ptr, so those pointers stay valid when the list grows or another surface is
// erased.
struct surface_store {
    SDL_Surface surface{};
    SDL_PixelFormat format{};
    std::vector<uint8_t> pixels;
};
// Few and long-lived (the screen, the background, the keyboard's pictures).
std::vector<std::unique_ptr<surface_store>> loc_surfaces;

void describe(SDL_PixelFormat& f, int depth, Uint32 r, Uint32 g, Uint32 b, Uint32 a) {
    f = {};
    f.BitsPerPixel = static_cast<Uint8>(depth);
    f.BytesPerPixel = static_cast<Uint8>((depth + 7) / 8);
    const auto set = [](Uint32 mask, Uint32& m, Uint8& shift, Uint8& loss) {
        m = mask;
        // For the mask 0xF800 the shift is 11 and, with 5 bits set, the loss on the next line is
        // 3. An empty mask gets shift 0 and loss 8, so that SDL_MapRGB shifts the whole channel
        // away.
        shift = mask ? static_cast<Uint8>(std::countr_zero(mask)) : 0;
        loss = static_cast<Uint8>(8 - std::min(8, std::popcount(mask)));
    };
    set(r, f.Rmask, f.Rshift, f.Rloss);
    set(g, f.Gmask, f.Gshift, f.Gloss);
    set(b, f.Bmask, f.Bshift, f.Bloss);
    set(a, f.Amask, f.Ashift, f.Aloss);
    f.alpha = 255;
}

// Pixels are put together byte by byte, lowest first, so a 3-byte pixel needs no alignment. The
// top byte of four is made unsigned before its shift, as an int shifted by 24 could reach the sign
// bit.
Uint32 read_pixel(const uint8_t* p, int bytes) {
    switch (bytes) {
    case 2: return static_cast<Uint32>(p[0] | p[1] << 8);
    case 3: return static_cast<Uint32>(p[0] | p[1] << 8 | p[2] << 16);
    case 4: return static_cast<Uint32>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<Uint32>(p[3]) << 24;
    default: return p[0];
    }
}

void write_pixel(uint8_t* p, int bytes, Uint32 v) {
    p[0] = static_cast<uint8_t>(v);
    if (bytes > 1) p[1] = static_cast<uint8_t>(v >> 8);
    if (bytes > 2) p[2] = static_cast<uint8_t>(v >> 16);
    if (bytes > 3) p[3] = static_cast<uint8_t>(v >> 24);
}

// A channel widened to 8 bits by repeating its top bits.
int channel(Uint32 pixel, Uint32 mask, Uint8 shift, Uint8 loss) {
    if (!mask) return 255;
    const int v = static_cast<int>((pixel & mask) >> shift);
    if (loss == 0) return v;
    // With 5 bits (loss 3) the value 16 becomes 16 << 3 | 16 >> 2 = 132, and 31 becomes 255, so
    // full strength stays full. The condition keeps the second shift from going negative for
    // channels of fewer than 4 bits.
    return (v << loss | v >> (8 - 2 * loss > 0 ? 8 - 2 * loss : 0)) & 0xFF;
}

struct rgba {
    int r, g, b, a;
};
rgba unpack(const SDL_PixelFormat& f, Uint32 p) {
    return {channel(p, f.Rmask, f.Rshift, f.Rloss), channel(p, f.Gmask, f.Gshift, f.Gloss),
            channel(p, f.Bmask, f.Bshift, f.Bloss), f.Amask ? channel(p, f.Amask, f.Ashift, f.Aloss) : 255};
}

// Weight 255 gives `s` and weight 0 gives `d`; 255 over 0 at weight 128 gives 128.
int blend(int s, int d, int a) { return d + (s - d) * a / 255; }

// The inclusive-exclusive rectangle of `r` that lies on `s`.
bool clip_to(const SDL_Surface& s, int& x, int& y, int& w, int& h) {
    // The far corner is taken before x and y move, otherwise the part cut off would still count in
    // the size: x = -5 with w = 10 ends at 5, leaving x = 0 and w = 5.
    const int x1 = std::min(x + w, s.w), y1 = std::min(y + h, s.h);
    x = std::max(x, 0);
    y = std::max(y, 0);
    w = x1 - x;
    h = y1 - y;
    return w > 0 && h > 0;
}

uint8_t* at(SDL_Surface& s, int x, int y) {
    return static_cast<uint8_t*>(s.pixels) + y * s.pitch + x * s.format->BytesPerPixel;
}

}  // namespace

SDL_Surface* sdl_new_surface(int width, int height, int depth, Uint32 r, Uint32 g, Uint32 b, Uint32 a) {
    // The size limit also keeps the pitch within its 16-bit field: 4096 pixels of 4 bytes make
    // 16384.
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096 || (depth != 16 && depth != 24 && depth != 32)) {
        sdl_set_error("Unsupported surface");
        return nullptr;
    }
    auto store = std::make_unique<surface_store>();
    describe(store->format, depth, r, g, b, a);
    // Rounds each row up to a multiple of 4 bytes: 3 pixels of 3 bytes take 9, so the pitch is 12.
    // Code that walks the rows must step by the pitch, not by width times pixel size.
    const int pitch = (width * store->format.BytesPerPixel + 3) & ~3;
    store->pixels.assign(static_cast<size_t>(pitch) * static_cast<size_t>(height), 0);
    SDL_Surface& s = store->surface;
    s.format = &store->format;
    s.w = width;
    s.h = height;
    s.pitch = static_cast<Uint16>(pitch);
    s.pixels = store->pixels.data();
    s.clip_rect = {0, 0, static_cast<Uint16>(width), static_cast<Uint16>(height)};
    s.refcount = 1;
    if (a) s.flags |= SDL_SRCALPHA;
    loc_surfaces.push_back(std::move(store));
    // `store` was emptied by the move, so the address is taken through the list, which now owns
    // the surface.
    return &loc_surfaces.back()->surface;
}

SDL_Surface* SDL_CreateRGBSurface(Uint32, int width, int height, int depth, Uint32 Rmask, Uint32 Gmask, Uint32 Bmask,
                                  Uint32 Amask) {
    return sdl_new_surface(width, height, depth, Rmask, Gmask, Bmask, Amask);
}

void SDL_FreeSurface(SDL_Surface* surface) {
    // The screen is left alone here. Any other surface goes at once with its format and pixels,
    // whatever its refcount, and a pointer that is not in the list changes nothing.
    if (!surface || sdl_is_screen(surface)) return;
    std::erase_if(loc_surfaces, [surface](const auto& s) { return &s->surface == surface; });
}

int SDL_LockSurface(SDL_Surface*) { return 0; }
void SDL_UnlockSurface(SDL_Surface*) {}

Uint32 SDL_MapRGB(const SDL_PixelFormat* f, Uint8 r, Uint8 g, Uint8 b) {
    if (!f) return 0;
    // Each channel drops its low bits and moves into place: in RGB565, 8, 4, 8 becomes 1 << 11 | 1
    // << 5 | 1 = 0x0821. All alpha bits are set, so a mapped colour is opaque.
    return (static_cast<Uint32>(r >> f->Rloss) << f->Rshift & f->Rmask) |
           (static_cast<Uint32>(g >> f->Gloss) << f->Gshift & f->Gmask) |
           (static_cast<Uint32>(b >> f->Bloss) << f->Bshift & f->Bmask) | f->Amask;
}

// `color` must already be in the surface's own format, as SDL_MapRGB returns it. A null `rect`
// fills everything, the caller's `rect` is not changed, and one wholly outside counts as success.
int SDL_FillRect(SDL_Surface* dst, SDL_Rect* rect, Uint32 color) {
    if (!dst || !dst->pixels) return -1;
    int x = rect ? rect->x : 0, y = rect ? rect->y : 0;
    int w = rect ? rect->w : dst->w, h = rect ? rect->h : dst->h;
    if (!clip_to(*dst, x, y, w, h)) return 0;
    const int bytes = dst->format->BytesPerPixel;
    for (int row = y; row < y + h; row++) {
        uint8_t* p = at(*dst, x, row);
        for (int col = 0; col < w; col++, p += bytes) write_pixel(p, bytes, color);
    }
    return 0;
}

// Only the position in `dstrect` is read. On return it holds the area really covered after both
// cuts, with a zero size when nothing was left to draw.
int SDL_UpperBlit(SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect) {
    if (!src || !dst || !src->pixels || !dst->pixels) {
        sdl_set_error("Blit with no surface");
        return -1;
    }
    int sx = srcrect ? srcrect->x : 0, sy = srcrect ? srcrect->y : 0;
    int w = srcrect ? srcrect->w : src->w, h = srcrect ? srcrect->h : src->h;
    int dx = dstrect ? dstrect->x : 0, dy = dstrect ? dstrect->y : 0;
    // Cut to the source, then to the destination, moving both corners alike.
    const int sx0 = sx, sy0 = sy;
    // Both sizes are zeroed because clip_to can leave one of them positive, and the destination
    // step looks at `w` alone.
    if (!clip_to(*src, sx, sy, w, h)) w = h = 0;
    dx += sx - sx0;
    dy += sy - sy0;
    const int dx0 = dx, dy0 = dy;
    if (w > 0 && !clip_to(*dst, dx, dy, w, h)) w = h = 0;
    // What the destination cut off at the left or top is skipped in the source too: a picture 2
    // wide put at x = -1 has dx = 0, w = 1 and sx = 1, so its second column is drawn.
    sx += dx - dx0;
    sy += dy - dy0;
    if (dstrect) *dstrect = {static_cast<Sint16>(dx), static_cast<Sint16>(dy), static_cast<Uint16>(std::max(w, 0)),
                             static_cast<Uint16>(std::max(h, 0))};
    if (w <= 0 || h <= 0) return 0;

    const SDL_PixelFormat& sf = *src->format;
    const SDL_PixelFormat& df = *dst->format;
    const int sb = sf.BytesPerPixel, db = df.BytesPerPixel;
    const bool alpha = (src->flags & SDL_SRCALPHA) && sf.Amask;
    // Raw bytes can be copied only when nothing is to be blended and both formats keep their
    // colours in the same bits.
    const bool same = !alpha && sb == db && sf.Rmask == df.Rmask && sf.Gmask == df.Gmask && sf.Bmask == df.Bmask;
    for (int row = 0; row < h; row++) {
        const uint8_t* in = at(*src, sx, sy + row);
        uint8_t* out = at(*dst, dx, dy + row);
        if (same) {
            // The source and destination may be the same surface, so a row can overlap itself,
            // which memcpy does not allow.
            std::memmove(out, in, static_cast<size_t>(w * sb));
            continue;
        }
        for (int col = 0; col < w; col++, in += sb, out += db) {
            rgba c = unpack(sf, read_pixel(in, sb));
            if (alpha) {
                // Clear pixels leave the destination untouched and opaque ones skip the blend, so
                // the destination is read back only for those in between.
                if (c.a == 0) continue;
                if (c.a < 255) {
                    const rgba d = unpack(df, read_pixel(out, db));
                    c = {blend(c.r, d.r, c.a), blend(c.g, d.g, c.a), blend(c.b, d.b, c.a), 255};
                }
            }
            write_pixel(out, db, SDL_MapRGB(&df, static_cast<Uint8>(c.r), static_cast<Uint8>(c.g),
                                            static_cast<Uint8>(c.b)));
        }
    }
    return 0;
}
