#include "platform/metafile/png_decode.h"

#include "platform/le_fields.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>

namespace platform {

namespace {

constexpr std::size_t kPngSignatureSize = 8;

// Everything that the decoding touches lives here, outside the frame that libpng's error jump
// returns to, so that no local is left indeterminate by the jump.
struct DecodeJob
{
    std::span<const std::uint8_t> source;
    std::size_t offset = 0;
    DecodedPng image;
    std::vector<png_bytep> rows;
};

void PngReadFromMemory(png_structp png, png_bytep out, png_size_t count)
{
    auto* job = static_cast<DecodeJob*>(png_get_io_ptr(png));
    if (count > job->source.size() - job->offset)
        png_error(png, "read past the end");
    std::memcpy(out, job->source.data() + job->offset, count);
    job->offset += count;
}

// libpng's memory comes from the filter's heap, as every allocation of the filter does: the
// library's operator new is that heap. A failure is noted, for libpng goes on without some blocks;
// the decoding then ends as out of memory, not as a picture without them.
png_voidp PngAlloc(png_structp png, png_alloc_size_t size)
{
    void* block = ::operator new(size, std::nothrow);
    if (block == nullptr) {
        if (auto* outOfMemory = static_cast<bool*>(png_get_mem_ptr(png)))
            *outOfMemory = true;
        return nullptr;
    }
    std::memset(block, 0, size);
    return block;
}

void PngFree(png_structp, png_voidp block)
{
    ::operator delete(block);
}

[[noreturn]] void PngError(png_structp png, png_const_charp)
{
    std::longjmp(png_jmpbuf(png), 1);
}

// Warnings change nothing, and the filter reports nothing.
void PngWarning(png_structp, png_const_charp) {}

void SetGreyTable(DecodedPng& image, int colors)
{
    image.colors.assign(static_cast<std::size_t>(colors) * 4, 0);
    for (int i = 0; i < colors; ++i) {
        const auto grey = static_cast<std::uint8_t>(i * 255 / (colors - 1));
        image.colors[static_cast<std::size_t>(i) * 4] = grey;
        image.colors[static_cast<std::size_t>(i) * 4 + 1] = grey;
        image.colors[static_cast<std::size_t>(i) * 4 + 2] = grey;
    }
}

// The decoding proper; false when libpng reports an error or the image is too large.
bool RunDecode(png_structp png, png_infop info, DecodeJob* job)
{
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_set_read_fn(png, job, PngReadFromMemory);
    png_read_info(png, info);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int depth = 0;
    int colorType = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colorType, nullptr, nullptr, nullptr);
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        return false;
    DecodedPng& image = job->image;
    image.width = static_cast<std::int32_t>(width);
    image.height = static_cast<std::int32_t>(height);

    // Alpha is dropped, not composited over anything.
    if ((colorType & PNG_COLOR_MASK_ALPHA) != 0)
        png_set_strip_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        if (depth == 16) {
            png_set_strip_16(png);
            depth = 8;
        }
        SetGreyTable(image, depth == 1 ? 2 : depth == 2 ? 4 : depth == 4 ? 16 : 256);
        image.bitCount = static_cast<std::uint16_t>(depth);
    } else if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_colorp palette = nullptr;
        int count = 0;
        if (png_get_PLTE(png, info, &palette, &count) == 0)
            count = 0;
        count = count < 0 ? 0 : count > 256 ? 256 : count;
        image.colors.assign(static_cast<std::size_t>(count) * 4, 0);
        for (int i = 0; i < count; ++i) {
            image.colors[static_cast<std::size_t>(i) * 4] = palette[i].blue;
            image.colors[static_cast<std::size_t>(i) * 4 + 1] = palette[i].green;
            image.colors[static_cast<std::size_t>(i) * 4 + 2] = palette[i].red;
        }
        image.bitCount = static_cast<std::uint16_t>(depth);
    } else {
        png_set_bgr(png);
        if (depth == 16)
            png_set_strip_16(png);
        image.bitCount = 24;
        depth = 8;
    }
    // DIBs have no 2-bit form: such pixels are widened to a byte each.
    if (depth < 8 && depth != 1 && depth != 4) {
        png_set_packing(png);
        image.bitCount = 8;
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    // The size is checked before anything is allocated for the pixels, and counts the row
    // pointers too: a picture one pixel wide and millions tall needs more for them than for its
    // pixels. (The stride lives in the image, not in a local that a longjmp could clobber.)
    const std::uint64_t rowBytes = png_get_rowbytes(png, info);
    if (rowBytes == 0 ||
        ((rowBytes + 3) & ~std::uint64_t{3}) + sizeof(png_bytep) > kMaxPngPixelBytes / height)
        return false;
    image.stride = static_cast<std::uint32_t>((rowBytes + 3) & ~std::uint64_t{3});
    image.pixels.resize(std::size_t{image.stride} * height);
    job->rows.resize(height);
    for (png_uint_32 row = 0; row < height; ++row)
        job->rows[row] = image.pixels.data() + std::size_t{image.stride} * row;
    png_read_image(png, job->rows.data());
    png_read_end(png, nullptr);

    png_uint_32 xPels = 0;
    png_uint_32 yPels = 0;
    int unit = PNG_RESOLUTION_UNKNOWN;
    if (png_get_pHYs(png, info, &xPels, &yPels, &unit) != 0 && unit == PNG_RESOLUTION_METER && yPels != 0 &&
        yPels <= 0x7FFFFFFF && xPels <= 0x7FFFFFFF) {
        image.xPelsPerMeter = static_cast<std::int32_t>(xPels != 0 ? xPels : yPels);
        image.yPelsPerMeter = static_cast<std::int32_t>(yPels);
    }
    return true;
}

class ReadStructs
{
public:
    explicit ReadStructs(bool* outOfMemory)
    {
        png_ = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning, outOfMemory,
                                        PngAlloc, PngFree);
        if (png_ != nullptr)
            info_ = png_create_info_struct(png_);
    }
    ~ReadStructs() { png_destroy_read_struct(&png_, info_ != nullptr ? &info_ : nullptr, nullptr); }
    ReadStructs(const ReadStructs&) = delete;
    ReadStructs& operator=(const ReadStructs&) = delete;

    png_structp Png() const { return png_; }
    png_infop Info() const { return info_; }

private:
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

} // namespace

std::vector<std::uint8_t> DecodedPng::BitmapInfo() const
{
    // Up to 8 bits the table has all 2^bits entries, unused ones black, as a reader expects of a
    // header that counts no colours.
    const std::size_t tableEntries = bitCount <= 8 ? std::size_t{1} << bitCount : 0;
    std::vector<std::uint8_t> out;
    out.reserve(sizeof(DibHeader) + tableEntries * 4);
    DibHeader header;
    header.size = sizeof(DibHeader);
    header.width = width;
    header.height = -height; // rows top-down
    header.planes = 1;
    header.bitCount = bitCount;
    header.compression = static_cast<std::uint32_t>(DibCompression::Rgb);
    header.sizeImage =
        static_cast<std::uint32_t>(static_cast<std::uint64_t>(stride) * static_cast<std::uint32_t>(height));
    header.xPelsPerMeter = xPelsPerMeter;
    header.yPelsPerMeter = yPelsPerMeter;
    header.colorsUsed = 0;
    header.colorsImportant = 0;
    AppendRecord(out, header);
    const std::size_t table = std::min(colors.size(), tableEntries * 4);
    out.insert(out.end(), colors.begin(), colors.begin() + static_cast<std::ptrdiff_t>(table));
    out.resize(sizeof(DibHeader) + tableEntries * 4, 0);
    return out;
}

std::optional<DecodedPng> DecodePng(std::span<const std::uint8_t> png)
{
    if (png.size() < kPngSignatureSize || png_sig_cmp(png.data(), 0, kPngSignatureSize) != 0)
        return std::nullopt;
    bool outOfMemory = false;
    std::optional<DecodedPng> image;
    {
        ReadStructs structs(&outOfMemory);
        if (structs.Png() != nullptr && structs.Info() != nullptr) {
            DecodeJob job;
            job.source = png;
            if (RunDecode(structs.Png(), structs.Info(), &job))
                image = std::move(job.image);
        }
    }
    if (outOfMemory)
        throw std::bad_alloc();
    return image;
}

} // namespace platform
