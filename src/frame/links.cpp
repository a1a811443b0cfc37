/*
 * Splits a link's text into a record of positions and lengths, and turns file URLs and dotted
 * paths into plain ones. ParseLink cuts off the fragment, sends the text to the drive and UNC
 * parser or to the URL and relative parser, and last drops the query and trims to a folder if its
 * flags ask for it. Text and record change together: a step that inserts or erases units must also
 * correct the length, the address end and the positions behind it.
 */
#include "frame/links.h"

#include "frame/text_utils.h"

#include <string_view>

namespace {

bool IsSchemeUnit(char16_t c)
{
    return IsAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
}

// "file" in any case of its letters.
bool IsFileScheme(std::u16string_view scheme)
{
    // Four units are read unchecked, so the caller must have found a scheme of exactly that
    // length.
    constexpr std::u16string_view kFile = u"file";
    for (std::size_t i = 0; i < kFile.size(); ++i) {
        const char16_t c = scheme[i];
        if ((c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c) != kFile[i])
            return false;
    }
    return true;
}

bool IsSeparator(char16_t c)
{
    return c == u'/' || c == u'\\';
}

std::uint32_t Size(const std::u16string& text)
{
    return static_cast<std::uint32_t>(text.size());
}

void SlashesBefore(std::u16string& text, std::uint32_t end)
{
    for (std::uint32_t i = 0; i < end; ++i) {
        if (text[i] == u'\\')
            text[i] = u'/';
    }
}

// Inserts one unit at `at`; every position behind it moves by one.
void InsertUnit(std::u16string& text, LinkRecord& record, std::uint32_t at, char16_t unit)
{
    text.insert(text.begin() + at, unit);
    ++record.length;
    // An insertion right at the address end lengthens the address: in "C:#x" a unit put in at 2
    // moves the end from 2 to 3 and the fragment start from 3 to 4. The path length is left to the
    // caller.
    if (record.addressEnd >= at)
        ++record.addressEnd;
    for (std::uint32_t* position : {&record.queryStart, &record.fragmentStart}) {
        if (*position != 0 && *position >= at)
            ++*position;
    }
}

// Clears the flags and the length too, so a refused text has the same record as an empty one.
void Refuse(LinkRecord& record)
{
    record = LinkRecord{};
}

// Drive and UNC paths; false when the text is refused.
bool ParseFilePath(std::u16string& text, LinkRecord& record)
{
    if (text[1] == u':') {
        record.kind = LinkKind::DrivePath;
        record.colonLength = 1;
        record.schemeLength = 1;
        // "C:docs" becomes "C:\docs", so that the path can start at 3 in every drive path; the
        // conversion at the end turns the new separator into "/".
        if (record.addressEnd == 2 || !IsSeparator(text[2]))
            InsertUnit(text, record, 2, u'\\');
        record.pathStart = 3;
        record.pathLength = record.addressEnd - 3;
    } else {
        if (record.addressEnd < 3 || text[2] == u'\\' || text[2] == u'?') {
            Refuse(record);
            return false;
        }
        record.kind = LinkKind::UncPath;
        record.authorityMark = 1;
        // In "\\srv\share" the backslash is at 5, so the path starts at 6 and the server name has
        // 3 units. The search looks for a backslash, so the conversion to "/" has to come after
        // it.
        const std::size_t slash = std::u16string_view(text).substr(0, record.addressEnd).find(u'\\', 2);
        if (slash != std::u16string_view::npos) {
            record.pathStart = static_cast<std::uint32_t>(slash) + 1;
            record.pathLength = record.addressEnd - record.pathStart;
            record.authorityLength = static_cast<std::uint32_t>(slash) - 2;
        } else {
            record.authorityLength = record.addressEnd - 2;
        }
    }
    SlashesBefore(text, record.addressEnd);
    return true;
}

// The authority, path and query of a URL or a relative path.
void ParseUrlParts(std::u16string& text, LinkRecord& record)
{
    std::uint32_t p = record.schemeLength + record.colonLength;
    if (p + 1 < record.addressEnd && text[p] == u'/' && text[p + 1] == u'/') {
        record.authorityMark = p + 1;
        p += 2;
    }
    for (std::uint32_t q = p; q < record.addressEnd; ++q) {
        // Without an authority, only a slash in first place roots the path: "/docs" starts at 1,
        // while "docs/a" keeps a start of 0 and is measured from the text's beginning.
        if (text[q] == u'/' && record.pathStart == 0 && (q == p || record.authorityMark != 0)) {
            record.pathStart = q + 1;
        } else if (text[q] == u'?') {
            record.queryStart = q + 1;
            record.queryLength = record.addressEnd - (q + 1);
            record.addressEnd = q;
            if (record.queryLength == 0) {
                // In "a.htm?#x" the lone "?" goes, and the fragment start moves from 7 to 6.
                text.erase(q, 1);
                --record.length;
                record.queryStart = 0;
                if (record.fragmentStart != 0)
                    --record.fragmentStart;
            }
            break;
        }
    }
    if (record.pathStart == 0) {
        if (record.kind == LinkKind::Relative)
            record.pathLength = record.addressEnd;
        if (record.authorityMark != 0)
            record.authorityLength = record.addressEnd - record.authorityMark - 1;
    } else {
        record.pathLength = record.addressEnd - record.pathStart;
        if (record.authorityMark != 0)
            record.authorityLength = record.pathStart - record.authorityMark - 2;
    }
}

// The path of a file URL: a drive letter (with "|" for ":") or a UNC server.
void ParseFileUrlPath(std::u16string& text, LinkRecord& record)
{
    const std::uint32_t start = record.pathStart;
    if (start == 0 || record.pathLength < 2)
        return;
    if ((text[start] == u'/' && text[start + 1] == u'/') ||
        (text[start] == u'\\' && text[start + 1] == u'\\')) {
        record.fileKind = LinkFileKind::UncPath;
    } else if (IsAsciiLetter(text[start]) && (text[start + 1] == u':' || text[start + 1] == u'|')) {
        record.fileKind = LinkFileKind::DrivePath;
        text[start + 1] = u':';
        if (start + 2 >= record.addressEnd || !IsSeparator(text[start + 2])) {
            InsertUnit(text, record, start + 2, u'\\');
            ++record.pathLength;
        }
    }
}

// Runs after the query and fragment are gone, so the address end is also the end of the text, and
// the cut below may erase up to it.
void MakeFolder(std::u16string& text, LinkRecord& record, std::uint32_t parseFlags)
{
    if (record.pathStart == 0 || record.pathLength == 0) {
        if (record.pathStart == 0 && record.authorityMark != 0)
            record.pathStart = record.authorityMark;
        return;
    }
    if (text[record.addressEnd - 1] == u'/')
        return;
    // "C:/docs" becomes "C:/docs/"; without the flag it is cut to "C:/".
    if ((parseFlags & ParseKeepLastSegment) != 0) {
        InsertUnit(text, record, record.addressEnd, u'/');
        ++record.pathLength;
        return;
    }
    // The path's root separator stands just before its start, so a "/" is always found.
    const std::size_t slash = std::u16string_view(text).substr(0, record.addressEnd).rfind(u'/');
    if (slash == std::u16string_view::npos || slash + 1 < record.pathStart)
        return;
    const auto removed = record.addressEnd - static_cast<std::uint32_t>(slash + 1);
    text.erase(slash + 1, removed);
    record.length -= removed;
    record.addressEnd -= removed;
    record.pathLength -= removed;
}

} // namespace

void ParseLink(std::u16string& text, LinkRecord& record, std::uint32_t parseFlags)
{
    record = LinkRecord{};
    record.length = record.addressEnd = Size(text);
    if (text.empty())
        return;
    if ((parseFlags & ParseKeep) != 0)
        record.flags |= kLinkKept;

    // Settled before the search for "#", as the answer decides whether a "#" may cut the text at
    // all.
    const bool filePath = text.size() >= 2 && ((text[1] == u':' && IsAsciiLetter(text[0])) ||
                                               (text[0] == u'\\' && text[1] == u'\\'));
    const std::size_t hash =
        filePath && (parseFlags & ParseHashInFilePath) != 0 ? std::u16string::npos : text.find(u'#');
    if (hash != std::u16string::npos) {
        if (hash + 1 == text.size()) {
            text.pop_back();
            --record.length;
            --record.addressEnd;
            if (text.empty())
                return;
        } else {
            record.addressEnd = static_cast<std::uint32_t>(hash);
            record.fragmentStart = record.addressEnd + 1;
            record.fragmentLength = record.length - record.fragmentStart;
        }
    }

    // A letter and a colon mean a drive, so a one-letter scheme is never seen: "x:y" is read as a
    // drive path.
    const bool drive = record.addressEnd >= 2 && text[1] == u':' && IsAsciiLetter(text[0]);
    const bool unc = record.addressEnd >= 2 && text[0] == u'\\' && text[1] == u'\\';
    if (drive || unc) {
        if (!ParseFilePath(text, record))
            return;
    } else {
        std::uint32_t i = 0;
        if (record.addressEnd > 0 && IsAsciiLetter(text[0])) {
            i = 1;
            while (i < record.addressEnd && IsSchemeUnit(text[i]))
                ++i;
        }
        // "mailto:a" stops at 6, on the colon, and has a scheme; "docs/a" stops at 4, on the "/",
        // and is relative.
        const bool scheme = i > 0 && i < record.addressEnd && text[i] == u':';
        if (scheme) {
            record.colonLength = 1;
            record.schemeLength = i;
            if (i == 4 && IsFileScheme(text))
                record.flags |= kLinkFileScheme;
            if (i + 1 >= record.addressEnd || text[i + 1] != u'/') {
                if ((parseFlags & ParseFolder) != 0) {
                    Refuse(record);
                    return;
                }
                record.flags |= kLinkOpaque;
            }
            record.kind = LinkKind::Url;
        } else {
            if ((parseFlags & ParseFolder) != 0) {
                Refuse(record);
                return;
            }
            record.kind = LinkKind::Relative;
            // Converted before the split, so that "\docs" counts as rooted. A URL keeps its
            // backslashes until after the split, where they do not begin a path.
            SlashesBefore(text, record.addressEnd);
        }
        ParseUrlParts(text, record);
        if (record.kind == LinkKind::Url) {
            if ((record.flags & kLinkFileScheme) != 0)
                ParseFileUrlPath(text, record);
            // The address end now stands before any query, so backslashes in the query and
            // fragment stay.
            SlashesBefore(text, record.addressEnd);
        }
    }

    // Cutting at the address end takes the "?" or "#" along. ParseHashInFilePath alone does not
    // cause this.
    if ((parseFlags & (ParseFolder | ParseKeepLastSegment | ParseKeep)) != 0 &&
        (record.queryStart != 0 || record.fragmentStart != 0)) {
        text.resize(record.addressEnd);
        record.length = record.addressEnd;
        record.queryStart = record.queryLength = 0;
        record.fragmentStart = record.fragmentLength = 0;
    }
    if ((parseFlags & ParseFolder) != 0)
        MakeFolder(text, record, parseFlags);
}

LinkKind FileUrlToPath(std::u16string& text, const LinkRecord& record)
{
    if (record.kind != LinkKind::Url || (record.flags & kLinkFileScheme) == 0 ||
        record.fileKind == LinkFileKind::None || record.pathStart > text.size())
        return record.kind;
    text.erase(0, record.pathStart);
    PercentDecode(text);
    return record.fileKind == LinkFileKind::DrivePath ? LinkKind::DrivePath : LinkKind::UncPath;
}

namespace {

bool IsDotDot(std::u16string_view segment)
{
    return segment.size() == 2 && segment[0] == u'.' && segment[1] == u'.';
}

} // namespace

// Each rule works in one pass over the path, in place, so that a long hostile target costs no
// more than its length.
void NormalizePath(std::u16string& path)
{
    // "/./" becomes "/". The "/" that follows is looked at again, so "/././" goes at once.
    std::size_t out = 0;
    for (std::size_t i = 0; i < path.size();) {
        if (path[i] == u'/' && i + 2 < path.size() && path[i + 1] == u'.' && path[i + 2] == u'/') {
            i += 2;
            continue;
        }
        path[out++] = path[i++];
    }
    path.resize(out);
    // The pass above needs a "/" on both sides, so a final "/." is handled here: "/a/." gives
    // "/a/".
    if (path.size() >= 2 && path.ends_with(u"/."))
        path.pop_back();

    // "segment/../" goes, leftmost first, keeping the "/" before the segment. A "/../" after
    // another ".." stays; one at the very start of the path stays; one with no "/" before its
    // segment ends the folding, and everything from there on stays as it is.
    const std::u16string_view whole(path);
    std::size_t in = whole.find(u'/');
    if (in != std::u16string_view::npos) {
        out = ++in; // the first segment and its "/" stay
        // Units only move towards the front, as `out` never passes `in`, so the view can go on
        // reading the string that is being rewritten.
        while (in < whole.size()) {
            const std::size_t slash = whole.find(u'/', in);
            const std::size_t end = slash == std::u16string_view::npos ? whole.size() : slash;
            const bool up = slash != std::u16string_view::npos && IsDotDot(whole.substr(in, end - in));
            // path[out - 1] is the "/" before this segment.
            if (up && out >= 2) {
                // For "/a/b/../c", `out` is 5 at the ".." and the "/" before "b" is at 2, so `out`
                // drops to 3 and the result is "/a/c".
                const std::size_t before = std::u16string_view(path.data(), out - 1).rfind(u'/');
                if (before == std::u16string_view::npos)
                    break;
                if (!IsDotDot(std::u16string_view(path.data() + before + 1, out - 2 - before))) {
                    out = before + 1;
                    in = end + 1;
                    continue;
                }
            }
            const std::size_t next = slash == std::u16string_view::npos ? end : end + 1;
            for (; in < next; ++in)
                path[out++] = whole[in];
        }
        for (; in < whole.size(); ++in)
            path[out++] = whole[in];
        path.resize(out);
    }

    // With four units at least, `last - 1` cannot wrap below 0. "/a/b/.." has its last "/" at 4
    // and the one before at 2, which gives "/a/".
    if (path.size() >= 4 && path.ends_with(u"/..")) {
        const std::size_t last = path.size() - 3;
        const std::size_t before = path.rfind(u'/', last - 1);
        if (before != std::u16string::npos &&
            std::u16string_view(path).substr(before + 1, last - before - 1) != u"..")
            path.resize(before + 1);
    }
}

void PercentDecode(std::u16string& text)
{
    std::size_t out = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'%' && i + 2 < text.size()) {
            const int high = HexDigitValue(text[i + 1]);
            const int low = HexDigitValue(text[i + 2]);
            // "%00" stays encoded: a NUL inside a path or target would cut it short later.
            if (high >= 0 && low >= 0 && (high | low) != 0) {
                // A decoded unit is not looked at again: "%2541" gives "%41", not "A".
                text[out++] = static_cast<char16_t>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        text[out++] = text[i];
    }
    text.resize(out);
}
