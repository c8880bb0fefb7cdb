// What the tests of the free ROMs share: runs of the machine through
// to7-headless on the built ROMs, read back as the screen's text with the
// ROM's own font, the memory the programs mark, and the sound.
#pragma once

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tools/headless/tests/runner_support.h"

namespace free_rom_test {

using namespace runner_test;

inline const fs::path free_dir = FREE_DIR;
inline const fs::path here = HERE;
inline const fs::path demo_k7 = free_dir / "k7" / "demo.k7";
inline const fs::path demo_sap = free_dir / "disk" / "demo.sap";

using bytes = std::vector<uint8_t>;

inline void spit(const fs::path& p, const bytes& b) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

constexpr std::array<rgb, 8> colours = {{{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0},
                                         {0, 0, 255}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255}}};
enum { BLACK, RED, GREEN, YELLOW, BLUE, MAGENTA, CYAN, WHITE };

// The 8 x 8 font of the built ROM: its address is the word at $E852.
struct font {
    font() {
        const bytes rom = slurp_bytes(free_dir / "to770.rom");
        if (rom.size() != 6144)
            return;
        const size_t at = static_cast<size_t>((rom[0x52] << 8 | rom[0x53]) - 0xE800);
        for (int c = 0x20; c < 0x7F; ++c)
            glyphs[std::vector<uint8_t>(rom.begin() + static_cast<long>(at + (c - 0x20) * 8),
                                        rom.begin() + static_cast<long>(at + (c - 0x20) * 8 + 8))] = static_cast<char>(c);
    }
    std::map<std::vector<uint8_t>, char> glyphs;
};

// What a run of the machine left.
struct outcome {
    int status = -1;
    std::string out, err;
    picture pic;
    bytes wav;

    // `length` bytes from `address`, out of the memory dump lines; empty
    // when they were not all dumped.
    bytes dump(int address, int length) const {
        std::map<int, uint8_t> memory;
        for (size_t at = 0; at < out.size();) {
            const size_t end = std::min(out.find('\n', at), out.size());
            const std::string l = out.substr(at, end - at);
            if (l.size() > 5 && l[4] == ':') {
                const int base = std::stoi(l.substr(0, 4), nullptr, 16);
                for (size_t i = 6, n = 0; i + 1 < l.size() + 1; i += 3, ++n)
                    memory[(base + static_cast<int>(n)) & 0xFFFF] = static_cast<uint8_t>(std::stoi(l.substr(i, 2), nullptr, 16));
            }
            at = end + 1;
        }
        bytes b;
        for (int i = 0; i < length; ++i) {
            const auto m = memory.find((address + i) & 0xFFFF);
            if (m == memory.end())
                return {};
            b.push_back(m->second);
        }
        return b;
    }
    int byte(int address) const {
        const bytes b = dump(address, 1);
        return b.empty() ? -1 : b[0];
    }

    // Text line `row` of the screen: each cell against the font, its
    // background being its commonest colour; "#" for a cell of no character.
    std::string line(int row) const {
        static const font f;
        std::string text;
        for (int col = 0; col < 40; ++col) {
            std::map<int, int> counts;
            const auto key = [&](int x, int y) {
                const rgb c = pic.at(col * 8 + x, row * 8 + y);
                return c.r << 16 | c.g << 8 | c.b;
            };
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    ++counts[key(x, y)];
            int bg = 0, most = -1;
            for (const auto& [k, n] : counts)
                if (n > most)
                    bg = k, most = n;
            std::vector<uint8_t> cell(8);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    if (key(x, y) != bg)
                        cell[static_cast<size_t>(y)] |= static_cast<uint8_t>(0x80 >> x);
            const auto g = f.glyphs.find(cell);
            text += g == f.glyphs.end() ? '#' : g->second;
        }
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
    // The background and the foreground of text cell (row, col): its
    // commonest colour and the other one (the background for a blank cell).
    std::pair<rgb, rgb> cell(int row, int col) const {
        std::map<int, int> counts;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const rgb c = pic.at(col * 8 + x, row * 8 + y);
                ++counts[c.r << 16 | c.g << 8 | c.b];
            }
        std::vector<std::pair<int, int>> by_count;
        for (const auto& [k, n] : counts)
            by_count.push_back({n, k});
        std::sort(by_count.rbegin(), by_count.rend());
        const auto colour = [](int k) { return rgb{k >> 16, k >> 8 & 0xFF, k & 0xFF}; };
        const int bg = by_count[0].second;
        return {colour(bg), colour(by_count.size() > 1 ? by_count[1].second : bg)};
    }
    std::string screen() const {
        std::string s;
        for (int row = 0; row < 25; ++row)
            s += line(row) + "\n";
        return s;
    }
    bool shows(const std::string& text) const { return screen().find(text) != std::string::npos; }
};

// Runs the machine on the free ROMs (or on `dir`) for `frames` frames with
// the given options, unpaced, and takes its picture, sound and output.
inline outcome run(int frames, std::vector<std::string> args, const std::vector<std::string>& more = {},
            const fs::path& dir = free_dir) {
    scratch tmp;
    std::vector<std::string> all = {"--bench", "--dir", dir.string(), "--frames", std::to_string(frames),
                                    "--png", (tmp.path / "p.png").string(), "--wav", (tmp.path / "s.wav").string()};
    all.insert(all.end(), args.begin(), args.end());
    all.insert(all.end(), more.begin(), more.end());
    run_result r = run_program(RUNNER, all);
    outcome o;
    o.status = r.status;
    o.out = std::move(r.out);
    o.err = std::move(r.err);
    read_png((tmp.path / "p.png").string(), o.pic);
    o.wav = slurp_bytes(tmp.path / "s.wav");
    return o;
}

inline std::vector<std::string> dumps(std::initializer_list<const char*> list) {
    std::vector<std::string> a;
    for (const char* d : list) {
        a.push_back("--dump");
        a.push_back(d);
    }
    return a;
}

inline std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Typing starts once the title screen is up; each character takes 12 frames.
constexpr int TYPE_AT = 50;
inline std::string typed(const std::string& text) { return text + "@" + std::to_string(TYPE_AT); }
inline int frames_to_type(const std::string& text) { return TYPE_AT + 12 * static_cast<int>(text.size()) + 12; }

constexpr int ERRCODE = 0x600D;
constexpr int LINEBUF = 0x6060;

}  // namespace free_rom_test
