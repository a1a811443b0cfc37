#include "export/drawings/payloads.h"

#include "frame/error.h"
#include "hoststream/byte_io.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <string_view>

namespace {

// Sorted by host type, for the binary search.
constexpr PictureType kPictureTypes[] = {
    {"bmp", u"bmp", ContentTypeIndex::XBmp}, {"emf", u"emf", ContentTypeIndex::Emf},
    {"gif", u"gif", ContentTypeIndex::Gif},  {"jpeg", u"jpg", ContentTypeIndex::Jpeg},
    {"jpg", u"jpg", ContentTypeIndex::Jpeg}, {"png", u"png", ContentTypeIndex::Png},
    {"tif", u"tif", ContentTypeIndex::Tiff}, {"tiff", u"tif", ContentTypeIndex::Tiff},
    {"wmf", u"wmf", ContentTypeIndex::Wmf},
};

// The picture file follows the sub-head and a reserved word; the host moves it on by the
// sub-head's offset word.
constexpr std::size_t kPictureDataOffset = sizeof(PictureSubHead) + 2;

// The length of the placeable header in front of a WMF.
constexpr std::size_t kPlaceableHeaderSize = 22;

// What follows a linked picture's 8-bit name: the name again in UTF-16.
struct WideLinkHead
{
    Le16 reserved0;
    Le32 one;
    Le32 nameBytes; // with the NUL unit
    Le32 reserved10;
};
static_assert(sizeof(WideLinkHead) == 14);

const ContentTypeIndex kWmf = ContentTypeIndex::Wmf;

std::u16string WidenBytes(std::span<const std::uint8_t> bytes)
{
    std::u16string text;
    text.reserve(bytes.size());
    for (const std::uint8_t b : bytes)
        text.push_back(static_cast<char16_t>(b));
    return text;
}

// The UTF-16 name after the 8-bit one, up to its NUL; nothing when it is not there whole.
bool ReadWideLinkName(std::span<const std::uint8_t> rest, std::u16string& name)
{
    if (rest.size() < sizeof(WideLinkHead))
        return false;
    const auto& head = *reinterpret_cast<const WideLinkHead*>(rest.data());
    const std::uint32_t bytes = head.nameBytes;
    if (bytes < 2 || bytes % 2 != 0 || bytes > rest.size() - sizeof(WideLinkHead))
        return false;
    ByteReader reader(rest.subspan(sizeof(WideLinkHead), bytes));
    std::u16string text = reader.TakeUtf16UpToNul();
    if (text.empty())
        return false;
    name = std::move(text);
    return true;
}

} // namespace

const PictureType* FindPictureType(std::span<const char, 4> fileType)
{
    char lower[5] = {};
    std::size_t length = 0;
    while (length < fileType.size() && fileType[length] != '\0') {
        const char c = fileType[length];
        lower[length++] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    const std::string_view key(lower, length);
    const auto* found =
        std::lower_bound(std::begin(kPictureTypes), std::end(kPictureTypes), key,
                         [](const PictureType& t, std::string_view k) { return t.hostType < k; });
    return found != std::end(kPictureTypes) && found->hostType == key ? found : nullptr;
}

PicturePayload ReadPicturePayload(std::span<const std::uint8_t> payload)
{
    ByteReader reader(payload);
    const auto& head = reader.Read<PictureSubHead>();
    PicturePayload picture;
    const std::uint16_t linkLength = head.linkNameLength;
    if (linkLength > 0) {
        picture.linked = true;
        const auto name = reader.TakeBytes(linkLength);
        // The 8-bit name is in the document's code page; the UTF-16 one beside it is exact.
        if (!ReadWideLinkName(reader.Rest(), picture.linkName))
            picture.linkName = WidenBytes(name);
        return picture;
    }
    picture.type = FindPictureType(std::span<const char, 4>(head.fileType));
    if (picture.type == nullptr)
        return picture;
    const std::int32_t shift = static_cast<std::int16_t>(head.reserved18.Get());
    const std::int64_t start = static_cast<std::int64_t>(kPictureDataOffset) + shift;
    if (start < static_cast<std::int64_t>(sizeof(PictureSubHead)) ||
        start > static_cast<std::int64_t>(payload.size()))
        ThrowGeneralError();
    picture.bytes = payload.subspan(static_cast<std::size_t>(start));
    // The host keeps a placeable header in front of every WMF; the package's WMF is the bare
    // metafile. A WMF too short to hold that header is damaged.
    if (picture.type->contentType == kWmf) {
        if (picture.bytes.size() < kPlaceableHeaderSize)
            ThrowGeneralError();
        picture.bytes = picture.bytes.subspan(kPlaceableHeaderSize);
    }
    return picture;
}

std::vector<std::uint8_t> MakeBlankMetafile(std::int32_t cx, std::int32_t cy)
{
    // Header (9 words), SetWindowOrg, SetWindowExt, Rectangle and the end record: 29 words.
    constexpr std::uint16_t kWords = 29;
    constexpr std::uint16_t kLargestRecord = 7;
    constexpr std::uint16_t kSetWindowOrg = 0x020B;
    constexpr std::uint16_t kSetWindowExt = 0x020C;
    constexpr std::uint16_t kRectangle = 0x041B;
    std::vector<std::uint8_t> out(std::size_t{kWords} * 2);
    ByteWriter writer(out);
    // Metafile coordinates are 16-bit.
    const auto x = static_cast<std::uint16_t>(cx);
    const auto y = static_cast<std::uint16_t>(cy);
    writer.PutU16(1); // in memory
    writer.PutU16(9); // header words
    writer.PutU16(0x300);
    writer.PutU32(kWords);
    writer.PutU16(0); // objects
    writer.PutU32(kLargestRecord);
    writer.PutU16(0);
    // A record: its size in words, its function, then its parameters in reverse order.
    const auto record = [&](std::uint16_t function, std::initializer_list<std::uint16_t> parameters) {
        writer.PutU32(static_cast<std::uint32_t>(3 + parameters.size()));
        writer.PutU16(function);
        for (const std::uint16_t p : parameters)
            writer.PutU16(p);
    };
    record(kSetWindowOrg, {0, 0});
    record(kSetWindowExt, {y, x});
    record(kRectangle, {y, x, 0, 0});
    record(0, {});
    return out;
}

std::u16string NumberedPartName(std::u16string_view stem, std::uint32_t number, std::u16string_view extension)
{
    std::u16string digits;
    for (std::uint32_t n = number; n != 0 || digits.size() < 4; n /= 10)
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + n % 10));
    std::u16string name(stem);
    name.append(digits).append(u".").append(extension);
    return name;
}
