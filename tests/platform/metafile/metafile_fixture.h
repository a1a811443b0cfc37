// Pictures for the metafile tests: PNGs encoded here, and a walker over metafile records.
#pragma once

#include "platform/metafile/wmf_writer.h"

#include <png.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace metafile_test {

using Bytes = std::vector<std::uint8_t>;

// Tests fill this by position in braces, so the order of the fields matters. The defaults describe
// a grey picture of one pixel, for which rows must still be supplied.
struct PngPicture
{
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    int depth = 8;
    int colorType = PNG_COLOR_TYPE_GRAY;
    Bytes rows; // packed as the PNG holds them, height rows of equal length
    // When empty, no palette chunk is written.
    std::vector<png_color> palette;
    bool interlaced = false;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> physMetre; // pixels per metre x, y
    // Has an effect only when physMetre is set.
    bool physUnknownUnit = false;
};

inline void WriteToVector(png_structp png, png_bytep data, png_size_t size)
{
    // libpng passes back the pointer given to png_set_write_fn, here the output vector. It calls
    // this many times, so each piece is appended.
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

inline Bytes EncodePng(const PngPicture& picture)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point, where setjmp then returns nonzero.
    // Callers see a failed encoding as an empty result.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, WriteToVector, nullptr);
    png_set_IHDR(png, info, picture.width, picture.height, picture.depth, picture.colorType,
                 picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The palette and resolution have to be set before png_write_info, which writes their chunks.
    if (!picture.palette.empty())
        png_set_PLTE(png, info, picture.palette.data(), static_cast<int>(picture.palette.size()));
    if (picture.physMetre)
        png_set_pHYs(png, info, picture.physMetre->first, picture.physMetre->second,
                     picture.physUnknownUnit ? PNG_RESOLUTION_UNKNOWN : PNG_RESOLUTION_METER);
    png_write_info(png, info);
    // The row length follows from the data: 6 bytes over 2 rows give 3 per row. height must not be
    // 0, and rows must hold as many bytes as width, depth and colour type call for, since libpng
    // reads that many from each row.
    const std::size_t rowBytes = picture.rows.size() / picture.height;
    std::vector<png_bytep> rows(picture.height);
    for (std::uint32_t r = 0; r < picture.height; ++r)
        rows[r] = const_cast<png_bytep>(picture.rows.data() + r * rowBytes);
    // png_write_image makes the Adam7 passes itself, so an interlaced picture is given the same
    // full rows as a plain one.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

struct WmfRecord
{
    platform::WmfFunction function;
    std::size_t offset; // of the record
    // Counts 16-bit words and includes the record's own size and function fields, so the smallest
    // valid value is 3.
    std::uint32_t words;
};

// The records after the header; empty when one runs past the bytes.
inline std::vector<WmfRecord> Records(const Bytes& wmf)
{
    std::vector<WmfRecord> records;
    for (std::size_t at = sizeof(platform::WmfHeader); at + 6 <= wmf.size();) {
        std::uint32_t words = 0;
        std::memcpy(&words, wmf.data() + at, 4);
        const auto function = static_cast<platform::WmfFunction>(wmf[at + 4] | (wmf[at + 5] << 8));
        // A size below 3 words could not cover the record's own start, and 0 would keep the loop
        // in place for ever. Damage discards the records already found, so a test cannot mistake
        // part of a list for the whole.
        if (words < 3 || at + words * 2 > wmf.size())
            return {};
        records.push_back({function, at, words});
        at += words * 2;
        // The end record is itself in the list, as the last one; bytes after it are not looked at.
        if (function == platform::WmfFunction::Eof)
            break;
    }
    return records;
}

inline std::vector<platform::WmfFunction> Functions(const Bytes& wmf)
{
    std::vector<platform::WmfFunction> out;
    // For damaged bytes the list is empty, and so differs from any expected sequence.
    for (const WmfRecord& r : Records(wmf))
        out.push_back(r.function);
    return out;
}

inline std::uint32_t U32(const Bytes& b, std::size_t at)
{
    std::uint32_t v = 0;
    // Copying allows for offsets that are not aligned. The value is read in the host's byte order,
    // so the little-endian fields come out right on a little-endian machine. The caller must make
    // sure that four bytes are there.
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
inline std::int32_t I32(const Bytes& b, std::size_t at)
{
    return static_cast<std::int32_t>(U32(b, at));
}
inline std::int16_t I16(const Bytes& b, std::size_t at)
{
    // The bytes are joined low first, then taken as signed: EC 09 gives 2540 and FE FF gives -2.
    return static_cast<std::int16_t>(b[at] | (b[at + 1] << 8));
}

// The StretchDib record's DIB: its bytes after the 22 bytes of fixed fields.
inline Bytes StretchDibBytes(const Bytes& wmf, const WmfRecord& record)
{
    // The 6 bytes are the record's size and function. The 22 are the raster operation (4), the
    // colour usage (2) and eight 16-bit coordinates and extents (16). The record must be a
    // StretchDib from this same metafile, as neither is checked.
    const std::size_t from = record.offset + 6 + 22;
    return Bytes(wmf.begin() + static_cast<std::ptrdiff_t>(from),
                 wmf.begin() + static_cast<std::ptrdiff_t>(record.offset + record.words * 2));
}

} // namespace metafile_test
