#include "hoststream/byte_io.h"

std::u16string ByteReader::TakeUtf16(std::size_t count)
{
    if (count > Remaining() / 2)
        Fail();
    auto bytes = TakeBytes(count * 2);
    std::u16string text(count, u'\0');
    for (std::size_t i = 0; i < count; ++i)
        text[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return text;
}

std::u16string ByteReader::TakeUtf16z()
{
    auto rest = Rest();
    for (std::size_t i = 0; i + 1 < rest.size(); i += 2) {
        if (rest[i] == 0 && rest[i + 1] == 0) {
            auto text = TakeUtf16(i / 2);
            Skip(2);
            return text;
        }
    }
    Fail();
}

std::u16string ByteReader::TakeUtf16UpToNul()
{
    std::u16string text;
    while (Remaining() >= 2) {
        const char16_t unit = ReadU16();
        if (unit == 0)
            break;
        text.push_back(unit);
    }
    return text;
}

void ByteWriter::PutUtf16(std::u16string_view text)
{
    auto room = Reserve(text.size() * 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        room[2 * i] = static_cast<std::uint8_t>(text[i] & 0xFF);
        room[2 * i + 1] = static_cast<std::uint8_t>(text[i] >> 8);
    }
}
