/*
 * Re-encodes a PNG held in memory as a plain one. libpng expands palettes, low-bit grey and colour
 * keys, scales 16-bit samples to 8 and undoes interlacing; the rows are then written back
 * non-interlaced as 8-bit grey, grey-alpha, RGB or RGBA. convertPngToPlain calls readPicture,
 * which checks the size limits and points one row pointer per row into a single pixel buffer;
 * writePicture then encodes those rows into the output vector. libpng errors reach keepError,
 * which stores the message in the caller's error string and longjmps back to the setjmp of the
 * function that called libpng; warnings are dropped.
 */
#include "platform/png_conversion.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace velmira::platform {
namespace {

struct Source {
    const uint8_t* data;
    size_t size;
    size_t at;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    // The check compares against the bytes left, size - at, so nothing past the buffer is copied;
    // png_error goes through keepError and does not return.
    if (length > source->size - source->at) png_error(png, "the file ends early");
    std::memcpy(out, source->data + source->at, length);
    source->at += length;
}

void appendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    // Each chunk libpng produces is appended, so out grows to the whole encoded file.
    out->insert(out->end(), data, data + length);
}

// The output lives only in memory, so flushing has nothing to do.
void flushNothing(png_structp) {}

// libpng's error text is kept for the caller; its warnings (a bad CRC of an ancillary
// chunk, say) are not errors of the picture.
void keepError(png_structp png, png_const_charp message) {
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    *error = message;
    // libpng requires an error handler not to return; this jumps to the setjmp of the read or
    // write function in progress.
    png_longjmp(png, 1);
}
void ignoreWarning(png_structp, png_const_charp) {}

struct Picture {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int colourType = 0;
    int channels = 0;
    int bitDepth = 0;
    size_t rowBytes = 0;
    std::vector<uint8_t> pixels; // rows of width * channels bytes
};

// The reader's structures, destroyed when the conversion ends however it ends.
struct Reader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    // info is passed only once it exists, so the destructor covers a return after either creation
    // step.
    ~Reader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// The functions that call libpng hold no object with a destructor: a libpng error
// longjmps back to their setjmp.
bool readHeader(Reader& reader, Source& source, const PngLimits& limits, Picture& picture) {
    png_structp png = reader.png;
    png_infop info = reader.info;
    // A libpng error in any call below lands here and returns false, with the message already in
    // the caller's error string.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, &source, readFromMemory);
    // A width or height above maxSide makes png_read_info fail through keepError.
    png_set_user_limits(png, limits.maxSide, limits.maxSide);
    png_read_info(png, info);
    png_set_expand(png); // palettes to RGB, grey below 8 bits to 8, colour keys to alpha
    png_set_scale_16(png);
    png_set_interlace_handling(png);
    // The transforms are set before this update, so channels, bit depth and row bytes below
    // describe the transformed rows, not the file's.
    png_read_update_info(png, info);
    picture.width = png_get_image_width(png, info);
    picture.height = png_get_image_height(png, info);
    picture.colourType = png_get_color_type(png, info);
    picture.channels = png_get_channels(png, info);
    picture.bitDepth = png_get_bit_depth(png, info);
    picture.rowBytes = png_get_rowbytes(png, info);
    return true;
}

bool readRows(Reader& reader, png_bytepp rows) {
    // A fresh setjmp is needed, because the one in readHeader belongs to a function that has
    // already returned.
    if (setjmp(png_jmpbuf(reader.png))) return false;
    png_read_image(reader.png, rows);
    png_read_end(reader.png, nullptr);
    return true;
}

bool readPicture(const uint8_t* data, size_t size, const PngLimits& limits, Picture& picture,
                 std::vector<png_bytep>& rows, std::string& error) {
    Reader reader;
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, keepError, ignoreWarning);
    if (!reader.png) return false;
    reader.info = png_create_info_struct(reader.png);
    if (!reader.info) return false;
    Source source{data, size, 0};
    if (!readHeader(reader, source, limits, picture)) return false;
    // An RGBA picture 100 wide gives 400 row bytes. libpng's own figure must match and the depth
    // must be 8, so rows hold no padding or packed samples.
    const uint64_t rowBytes = uint64_t{picture.width} * static_cast<uint64_t>(picture.channels);
    if (picture.bitDepth != 8 || rowBytes != picture.rowBytes) {
        error = "a sample layout libpng does not make 8-bit";
        return false;
    }
    // Checked before allocating: a 4000 by 3000 RGB picture needs 36,000,000 bytes and is refused
    // when maxPixelBytes is smaller.
    if (rowBytes * picture.height > limits.maxPixelBytes) {
        error = "the picture is larger than the engine draws";
        return false;
    }
    picture.pixels.resize(static_cast<size_t>(rowBytes * picture.height));
    rows.resize(picture.height);
    for (png_uint_32 y = 0; y < picture.height; ++y)
        rows[y] = picture.pixels.data() + static_cast<size_t>(y) * rowBytes;
    return readRows(reader, rows.data());
}

bool writePicture(const Picture& picture, const std::vector<png_bytep>& rows,
                  std::vector<uint8_t>& out, std::string& error) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, keepError, ignoreWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // The write side has no Reader, so the jump target frees the structures itself.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, appendToVector, flushNothing);
    // After expansion the colour type has no palette and the samples are 8-bit, so the rows are
    // written as they are, with no transforms.
    png_set_IHDR(png, info, picture.width, picture.height, 8, picture.colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The cast only matches png_write_image's non-const parameter.
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

const char* colourName(int colourType) {
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
        return "8-bit grey";
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return "8-bit grey and alpha";
    case PNG_COLOR_TYPE_RGB:
        return "8-bit RGB";
    // Every other type left after expansion is RGBA.
    default:
        return "8-bit RGBA";
    }
}

} // namespace

bool convertPngToPlain(const uint8_t* data, size_t size, const PngLimits& limits,
                       std::vector<uint8_t>& out, std::string& description, std::string& error) {
    // Both are cleared first, so on failure out is empty and error holds the reason.
    out.clear();
    error.clear();
    Picture picture;
    std::vector<png_bytep> rows;
    try {
        if (!readPicture(data, size, limits, picture, rows, error)) {
            // A failed create call leaves error empty, so a general message is given instead.
            if (error.empty()) error = "libpng cannot read it";
            return false;
        }
        if (!writePicture(picture, rows, out, error)) {
            out.clear();
            if (error.empty()) error = "libpng cannot write it";
            return false;
        }
    } catch (const std::bad_alloc&) {
        out.clear();
        error = "not enough memory";
        return false;
    }
    // description is set only when the conversion succeeds.
    description = colourName(picture.colourType);
    return true;
}

} // namespace velmira::platform
