// PNG files from 8-bit RGB pictures: one encoder for the screenshots and the
// runner's pictures, on every build (the handheld has no libpng), so that the
// desktop's and the handheld's files are the same bytes.
#pragma once

#include <cstdint>
#include <cstdio>

// Writes `rgb` (width * height pixels, 3 bytes each, rows top to bottom) to
// `file` as a PNG; false when the encoder or a write failed.
bool to7_write_png(std::FILE* file, const uint8_t* rgb, int width, int height);
