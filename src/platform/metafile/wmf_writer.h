// Windows metafiles (WMF): the records this filter draws, and a writer that lays them out.
//
// A metafile here is its bytes: the 18-byte header, the records, the end record. The placeable
// header that picture files carry in front of them is a record of its own below; it is not part of
// the metafile bits.
#pragma once

#include "platform/le_fields.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform {

inline constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;

// The header in front of a picture file's metafile bits.
struct WmfPlaceableHeader
{
    LeU32 key;    // kPlaceableKey
    LeU16 handle; // 0
    LeS16 left;
    LeS16 top;
    LeS16 right;
    LeS16 bottom;
    LeU16 unitsPerInch;
    LeU32 reserved;
    LeU16 checksum; // the XOR of the ten 16-bit words before it
};
static_assert(sizeof(WmfPlaceableHeader) == 22);

// The checksum that a placeable header's first ten words give.
std::uint16_t PlaceableChecksum(const WmfPlaceableHeader& header);

// The header of the metafile bits.
struct WmfHeader
{
    LeU16 type;       // 1 in memory, 2 on disk
    LeU16 headerSize; // in 16-bit words: 9
    LeU16 version;    // 0x0300
    LeU32 size;       // the whole metafile in 16-bit words
    LeU16 objectCount;
    LeU32 maxRecord; // the largest record in 16-bit words
    LeU16 memberCount;
};
static_assert(sizeof(WmfHeader) == 18);

// Every record begins with its size in 16-bit words and its function.
struct WmfRecordHead
{
    LeU32 size;
    LeU16 function;
};
static_assert(sizeof(WmfRecordHead) == 6);

enum class WmfFunction : std::uint16_t
{
    Eof = 0x0000,
    RealizePalette = 0x0035,
    CreatePalette = 0x00F7,
    SetStretchBltMode = 0x0107,
    DeleteObject = 0x01F0,
    SetWindowOrg = 0x020B,
    SetWindowExt = 0x020C,
    SelectPalette = 0x0234,
    Rectangle = 0x041B,
    Escape = 0x0626,
    StretchDib = 0x0F43,
};

// Escape function that carries a comment; an enhanced metafile travels in a series of them.
inline constexpr std::uint16_t kEscapeMetafileComment = 0x000F;
inline constexpr std::uint16_t kStretchModeColorOnColor = 3;
inline constexpr std::uint32_t kRopSourceCopy = 0x00CC0020;
inline constexpr std::uint16_t kDibRgbColors = 0;

// One palette entry in the order that palettes store them.
struct PaletteColor
{
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t flags = 0;
};
static_assert(sizeof(PaletteColor) == 4);

// The 256 colours of the halftone palette: a grey ramp of 20, the 6 x 6 x 6 colour cube (red
// slowest), then 20 unused (black) entries.
std::array<PaletteColor, 256> HalftonePalette();
// The 20 static colours of the default palette, which a drawing selects back before it deletes a
// palette of its own.
std::array<PaletteColor, 20> DefaultPalette();
// A palette from a DIB colour table of RGBQUADs (blue, green, red, reserved); empty for no entries.
std::vector<PaletteColor> PaletteFromColorTable(std::span<const std::uint8_t> rgbQuads);

struct WmfRect
{
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t width = 0;
    std::int16_t height = 0;
};

class WmfWriter
{
public:
    WmfWriter();

    void SetWindowOrg(std::int16_t x, std::int16_t y);
    void SetWindowExt(std::int16_t x, std::int16_t y);
    void SetStretchBltMode(std::uint16_t mode);
    void Rectangle(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom);
    // Returns the object index that the palette takes (the lowest free one).
    std::uint16_t CreatePalette(std::span<const PaletteColor> colors);
    void SelectPalette(std::uint16_t object);
    void RealizePalette();
    void DeleteObject(std::uint16_t object);
    // Draws a DIB: `bitmapInfo` is its header with its colour table, `bits` its pixel rows. False,
    // writing nothing, when the record would not fit a metafile.
    bool StretchDib(const WmfRect& destination, const WmfRect& source,
                    std::span<const std::uint8_t> bitmapInfo, std::span<const std::uint8_t> bits,
                    std::uint16_t usage, std::uint32_t rasterOp);
    // False, writing nothing, for more than 65535 bytes.
    bool Escape(std::uint16_t function, std::span<const std::uint8_t> data);

    // The metafile bits: header, records and the end record. The writer is empty afterwards.
    std::vector<std::uint8_t> Finish();

private:
    void Record(WmfFunction function, std::span<const std::int16_t> parameters);
    std::size_t BeginRecord(WmfFunction function, std::size_t parameterBytes);

    std::vector<std::uint8_t> bytes_;
    std::uint32_t maxRecord_ = 0;
    std::vector<bool> objects_; // the object table: true where an object is held
    std::uint16_t objectCount_ = 0;
};

// Whether the bytes are Windows metafile bits: a header of a known type, version and size, whose
// declared size lies within the bytes.
bool IsWindowsMetafile(std::span<const std::uint8_t> bits);

} // namespace platform
