// CRC-32 of the reflected polynomial $EDB88320, as ZIP and PNG use it.
#pragma once

#include <cstddef>
#include <cstdint>

// Continues from `crc` (0 to start); the result is the finished value.
uint32_t to7_Crc32(const uint8_t* data, size_t length, uint32_t crc = 0);
