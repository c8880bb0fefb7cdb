/*
 * Encodes a packed RGB picture with stb_image_write and passes the bytes to an open stdio file,
 * which stays open on return.
 */
#include "machine/png_file.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

struct png_sink {
    std::FILE* file;
    bool ok;
};

// stb hands the encoded file over in pieces; a failed write sticks.
void write_piece(void* context, void* data, int size) {
    auto* sink = static_cast<png_sink*>(context);
    if (sink->ok && std::fwrite(data, 1, static_cast<size_t>(size), sink->file) != static_cast<size_t>(size))
        sink->ok = false;
}

}  // namespace

bool to7_write_png(std::FILE* file, const uint8_t* rgb, int width, int height) {
    png_sink sink{file, true};
    // The callback returns void and cannot stop the encoder, so sink.ok is read only after the
    // encoder has finished. Rows carry no padding: the stride is width * 3.
    return stbi_write_png_to_func(write_piece, &sink, width, height, 3, rgb, width * 3) != 0 && sink.ok;
}
