// What reading and writing share: the fresh entry and archive, names, and the CRC.
#include "package/zip/zip_package.h"

#include "frame/text_utils.h"
#include "platform/codepage.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

Part::Part()
{
    // Parse replaces both headers with the archive's, so these defaults last only in an entry that
    // was not read from one.
    central_.signature = static_cast<std::uint32_t>(ZipSignature::CentralHeader);
    central_.versionMadeBy = static_cast<std::uint16_t>(ZipVersion::Deflated);
    central_.versionNeeded = static_cast<std::uint16_t>(ZipVersion::Deflated);
    local_.signature = static_cast<std::uint32_t>(ZipSignature::LocalHeader);
    local_.versionNeeded = static_cast<std::uint16_t>(ZipVersion::Deflated);
}

ZipPackage::ZipPackage()
{
    end_.signature = static_cast<std::uint32_t>(ZipSignature::EndRecord);
}

bool Part::SetName(std::u16string_view name)
{
    if (name.empty())
        return false;
    return SetName(WideToMultiByte(name, platform::kCodePageUtf8));
}

bool Part::SetName(std::string_view utf8Name)
{
    // A name that does not fit the 16-bit length fields would make the length wrap.
    if (utf8Name.empty() || utf8Name.size() > std::numeric_limits<std::uint16_t>::max())
        return false;
    // Nothing is changed before this point, so a refused name leaves the old name and both header
    // lengths in step.
    name_.assign(utf8Name);
    const auto length = static_cast<std::uint16_t>(utf8Name.size());
    local_.nameLength = length;
    central_.nameLength = length;
    return true;
}

bool ZipPackage::GetPart(std::u16string_view name, Part& out) const
{
    return FindPart(WideToMultiByte(name, platform::kCodePageUtf8), out);
}

const Part* ZipPackage::FindEntry(std::string_view utf8Name) const
{
    // Only one slash goes: "/word/a.xml" looks up "word/a.xml", while "//a" looks up "/a".
    if (!utf8Name.empty() && utf8Name.front() == '/')
        utf8Name.remove_prefix(1);
    const auto found = entries_.find(utf8Name);
    // The pointer leads into the map, so it dies when Load clears the entries.
    return found == entries_.end() ? nullptr : &found->second;
}

bool ZipPackage::FindPart(std::string_view utf8Name, Part& out) const
{
    const Part* entry = FindEntry(utf8Name);
    if (entry == nullptr)
        return false;
    // On a miss `out` keeps what it held; an entry that owns its bytes is copied with them.
    out = *entry;
    return true;
}

std::uint32_t ZipCrc32(std::span<const std::uint8_t> bytes, std::uint32_t previous)
{
    // zlib takes 32-bit lengths; feed it in slices so that no length is cut.
    constexpr std::size_t kSlice = std::size_t{1} << 30;
    uLong crc = previous;
    // Empty input must skip the call and return `previous`: zlib answers a null pointer with its
    // initial value, 0, which would lose the running CRC.
    while (!bytes.empty()) {
        // 2.5 GiB goes through as slices of 1, 1 and 0.5 GiB, each continuing the CRC of the last.
        const std::size_t n = std::min(bytes.size(), kSlice);
        crc = crc32(crc, bytes.data(), static_cast<uInt>(n));
        bytes = bytes.subspan(n);
    }
    return static_cast<std::uint32_t>(crc);
}
