// The emulated picture written as a PNG file.
#pragma once

#include <string>

// Writes to7_vram as 8-bit RGB; false when the file cannot be written.
bool write_png(const std::string& path);
