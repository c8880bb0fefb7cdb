// What the tests that run our programs as child processes share: shell
// quoting, whole files, scratch folders and pictures read back from PNG.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image.h>
#include "machine/tests/folder.h"
#pragma GCC diagnostic pop

namespace runner_test {

namespace fs = std::filesystem;

// Within single quotes the shell takes every character as it stands, except the quote itself. That
// one closes the string, adds an escaped quote and opens a new string, so it's becomes 'it'\''s'.
inline std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// A file that cannot be opened gives an empty string, the same as an empty file.
inline std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<uint8_t> slurp_bytes(const fs::path& p) {
    const std::string s = slurp(p);
    return {s.begin(), s.end()};
}

// A fresh folder, removed with everything in it.
class scratch {
public:
    scratch() {
        // mkdtemp writes the real name over the six X, so the pattern has to be a writable string.
        std::string pattern = (fs::temp_directory_path() / "to7test.XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp");
        path = pattern;
    }
    ~scratch() {
        test_folder::remove_tree(path.string());
    }
    // A copy would remove the same folder a second time, perhaps while the other object still uses
    // it.
    scratch(const scratch&) = delete;
    scratch& operator=(const scratch&) = delete;
    fs::path path;
};

struct rgb {
    int r, g, b;
    bool operator==(const rgb&) const = default;
};

struct picture {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    rgb at(int x, int y) const {
        // Three bytes a pixel, rows without padding: at width 320, pixel (4, 0) starts at byte 12
        // and (0, 1) at byte 960. Neither x nor y is checked.
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
};

inline bool read_png(const std::string& path, picture& pic) {
    int channels = 0;
    // The final 3 asks for three channels whatever the file holds, which the size copied below
    // relies on.
    stbi_uc* pixels = stbi_load(path.c_str(), &pic.width, &pic.height, &channels, 3);
    if (!pixels)
        return false;
    pic.pixels.assign(pixels, pixels + static_cast<size_t>(pic.width) * static_cast<size_t>(pic.height) * 3);
    stbi_image_free(pixels);
    return true;
}

}  // namespace runner_test
