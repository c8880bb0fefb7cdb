// What the tests that run our programs as child processes share: shell
// quoting, whole files, scratch folders and pictures read back from PNG.
#pragma once

#include <png.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace runner_test {

namespace fs = std::filesystem;

inline std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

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
        std::string pattern = (fs::temp_directory_path() / "to7test.XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp");
        path = pattern;
    }
    ~scratch() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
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
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
};

inline bool read_png(const std::string& path, picture& pic) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGB;
    pic.width = static_cast<int>(image.width);
    pic.height = static_cast<int>(image.height);
    pic.pixels.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, pic.pixels.data(), 0, nullptr) != 0;
}

}  // namespace runner_test
