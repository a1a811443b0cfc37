// Addresses split into their parts (drive paths, UNC paths, URLs, relative paths), path
// normalisation and percent-decoding; all work in place on wide strings.
#pragma once

#include <cstdint>
#include <string>

enum class LinkKind : std::uint32_t
{
    None = 0, // empty or refused
    DrivePath = 1,
    UncPath = 2,
    Url = 3, // with a scheme
    Relative = 4,
};

enum class LinkFileKind : std::uint32_t
{
    None = 0,
    DrivePath = 1, // a file URL whose path is a drive path
    UncPath = 2,   // a file URL whose path is a UNC path
};

// LinkRecord::flags
inline constexpr std::uint32_t kLinkOpaque = 1;     // the scheme's ":" is not followed by "/"
inline constexpr std::uint32_t kLinkKept = 2;       // the caller passed ParseKeep
inline constexpr std::uint32_t kLinkFileScheme = 4; // the scheme is "file"

// Flags of ParseLink. Any of them also drops a query and a fragment.
enum ParseLinkFlags : std::uint32_t
{
    ParseFolder = 1,          // refuse relative paths; the result names a folder
    ParseKeepLastSegment = 2, // with ParseFolder: the last segment is a folder too
    ParseKeep = 16,           // sets kLinkKept
    // In a drive or UNC path "#" is an ordinary character, not the start of a fragment: for the
    // host's own folders, where C:\C#\docs is a plain name.
    ParseHashInFilePath = 32,
};

// Positions are indexes of UTF-16 units in the rewritten text; 0 means that the part is absent.
struct LinkRecord
{
    LinkKind kind = LinkKind::None;
    LinkFileKind fileKind = LinkFileKind::None;
    std::uint32_t flags = 0;
    std::uint32_t length = 0;          // the whole text
    std::uint32_t addressEnd = 0;      // units before the query and the fragment
    std::uint32_t colonLength = 0;     // 1 after a scheme or a drive letter
    std::uint32_t authorityMark = 0;   // the second unit of the "//" before a host or server
    std::uint32_t pathStart = 0;       // the first unit of the path after its root
    std::uint32_t queryStart = 0;      // after "?"
    std::uint32_t fragmentStart = 0;   // after "#"
    std::uint32_t schemeLength = 0;    // units before ":" (1 for a drive letter)
    std::uint32_t authorityLength = 0; // the host or server name
    std::uint32_t pathLength = 0;      // from the path start to the address end
    std::uint32_t queryLength = 0;
    std::uint32_t fragmentLength = 0;
};
static_assert(sizeof(LinkRecord) == 60);

// Fills the record from the text, which it may rewrite: backslashes become slashes, a missing
// separator is inserted, an empty query or fragment marker is removed.
void ParseLink(std::u16string& text, LinkRecord& record, std::uint32_t parseFlags);
// A file URL whose path is a drive or UNC path becomes that path, cut where the parsed path
// begins (so "file:/C:/x" and "file://localhost/C:/x" both give "C:/x") and percent-decoded.
// Returns the kind of the text as it now stands.
LinkKind FileUrlToPath(std::u16string& text, const LinkRecord& record);
// Removes "." and ".." segments.
void NormalizePath(std::u16string& path);
// Undoes percent-encoding, one unit for each "%XX" (no UTF-8 decoding). "%00" stays encoded.
void PercentDecode(std::u16string& text);
