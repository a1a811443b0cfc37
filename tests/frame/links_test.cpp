/*
 * Table-driven tests of the link functions, which rewrite the UTF-16 string they are given in
 * place. ParseLink changes the text and fills a LinkRecord whose offsets refer to the rewritten
 * text, so each case checks both together. FileUrlToPath then works on that text with the record
 * of the same parse. NormalizePath and PercentDecode take the string alone.
 */
#include "frame/links.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Keeps the low byte of each unit, so it suits only the ASCII tables and labels here; units above
// 0xFF would lose their high bits.
std::string Narrow(const std::u16string& s)
{
    return std::string(s.begin(), s.end());
}

// The text and flags are the input and the rest is expected output. Positions count units of the
// rewritten text: "C:" becomes "C:/", so its path starts at 3, the end of the text, with length 0.
struct LinkCase
{
    const char16_t* text;
    std::uint32_t flags;
    const char16_t* rewritten;
    LinkKind kind;
    std::uint32_t recordFlags;
    // The path starts after the slash that leads it: in "//server/share/f.doc" it starts at 9 and
    // has 11 units.
    std::uint32_t pathStart;
    std::uint32_t pathLength;
    std::uint32_t authorityMark;
    std::uint32_t authorityLength;
};

TEST(Links, ParseLink)
{
    using K = LinkKind;
    // ParseFolder cuts the text after its last slash, so "C:\docs\a.docx" becomes "C:/docs/" with
    // the five-unit path "docs/". Adding ParseKeepLastSegment turns the last segment into a folder
    // by closing it with a slash. Relative and opaque links have no folder form and give None.
    const LinkCase cases[] = {
        {u"C:", 0, u"C:/", K::DrivePath, 0, 3, 0, 0, 0},
        {u"C:name.docx", 0, u"C:/name.docx", K::DrivePath, 0, 3, 9, 0, 0},
        {u"c:\\a\\b.doc", 0, u"c:/a/b.doc", K::DrivePath, 0, 3, 7, 0, 0},
        {u"\\\\server\\share\\f.doc", 0, u"//server/share/f.doc", K::UncPath, 0, 9, 11, 1, 6},
        {u"\\\\server", 0, u"//server", K::UncPath, 0, 0, 0, 1, 6},
        {u"\\\\?\\C:\\x", 0, u"\\\\?\\C:\\x", K::None, 0, 0, 0, 0, 0},
        {u"\\\\\\x", 0, u"\\\\\\x", K::None, 0, 0, 0, 0, 0},
        {u"http://host/a/b?q=1#top", 0, u"http://host/a/b?q=1#top", K::Url, 0, 12, 3, 6, 4},
        {u"http://host", 0, u"http://host", K::Url, 0, 0, 0, 6, 4},
        {u"http://host/a?#f", 0, u"http://host/a#f", K::Url, 0, 12, 1, 6, 4},
        {u"mailto:me@example.org", 0, u"mailto:me@example.org", K::Url, kLinkOpaque, 0, 0, 0, 0},
        {u"mailto:me@example.org", ParseFolder, u"mailto:me@example.org", K::None, 0, 0, 0, 0, 0},
        {u"FILE:///C|/dir/x.doc", 0, u"FILE:///C:/dir/x.doc", K::Url, kLinkFileScheme, 8, 12, 6, 0},
        {u"file:///C|", 0, u"file:///C:/", K::Url, kLinkFileScheme, 8, 3, 6, 0},
        {u"sub\\dir\\pic.png", 0, u"sub/dir/pic.png", K::Relative, 0, 0, 15, 0, 0},
        {u"/abs/pic.png", 0, u"/abs/pic.png", K::Relative, 0, 1, 11, 0, 0},
        {u"sub/dir", ParseFolder, u"sub/dir", K::None, 0, 0, 0, 0, 0},
        {u"x.doc#", 0, u"x.doc", K::Relative, 0, 0, 5, 0, 0},
        {u"#", 0, u"", K::None, 0, 0, 0, 0, 0},
        {u"#", ParseKeep, u"", K::None, kLinkKept, 0, 0, 0, 0},
        {u"C:\\docs\\a.docx", ParseFolder, u"C:/docs/", K::DrivePath, 0, 3, 5, 0, 0},
        {u"C:\\docs\\a", ParseFolder | ParseKeepLastSegment, u"C:/docs/a/", K::DrivePath, 0, 3, 7, 0, 0},
        {u"C:\\docs\\", ParseFolder, u"C:/docs/", K::DrivePath, 0, 3, 5, 0, 0},
        {u"C:\\a.docx", ParseFolder, u"C:/", K::DrivePath, 0, 3, 0, 0, 0},
        {u"http://host/dir/f.htm?x#y", ParseFolder, u"http://host/dir/", K::Url, 0, 12, 4, 6, 4},
        {u"http://host", ParseFolder, u"http://host", K::Url, 0, 6, 0, 6, 4},
        {u"a/b?q#f", ParseKeep, u"a/b", K::Relative, kLinkKept, 0, 3, 0, 0},
        // A "#" starts a fragment, except in a file path read with ParseHashInFilePath.
        {u"C:\\C#\\docs", ParseFolder | ParseKeepLastSegment, u"C:/C/", K::DrivePath, 0, 3, 2, 0, 0},
        {u"C:\\C#\\docs", ParseFolder | ParseKeepLastSegment | ParseHashInFilePath, u"C:/C#/docs/",
         K::DrivePath, 0, 3, 8, 0, 0},
        {u"\\\\s\\C#", ParseHashInFilePath, u"//s/C#", K::UncPath, 0, 4, 2, 1, 1},
        {u"http://h/C#x", ParseHashInFilePath, u"http://h/C#x", K::Url, 0, 9, 1, 6, 1},
    };
    for (const LinkCase& c : cases) {
        std::u16string text = c.text;
        LinkRecord record;
        ParseLink(text, record, c.flags);
        // The label is made from the table's text because the parse has already rewritten the
        // local copy, and it names the flags because some texts occur in several rows.
        const std::string label = Narrow(c.text) + " flags " + std::to_string(c.flags);
        EXPECT_EQ(Narrow(text), Narrow(c.rewritten)) << label;
        EXPECT_EQ(record.kind, c.kind) << label;
        EXPECT_EQ(record.flags, c.recordFlags) << label;
        EXPECT_EQ(record.pathStart, c.pathStart) << label;
        EXPECT_EQ(record.pathLength, c.pathLength) << label;
        EXPECT_EQ(record.authorityMark, c.authorityMark) << label;
        EXPECT_EQ(record.authorityLength, c.authorityLength) << label;
        // The length covers the whole rewritten text, query and fragment included, but it is
        // compared only when a link was recognised.
        if (c.kind != LinkKind::None) {
            EXPECT_EQ(record.length, text.size()) << label;
        }
    }
}

TEST(Links, QueryAndFragmentPositions)
{
    std::u16string text = u"http://h/p?q=1#frag";
    LinkRecord record;
    ParseLink(text, record, 0);
    // Counting from 0, "?" is unit 10 and "#" is unit 14. The address ends at the "?", while the
    // query (11, length 3) and the fragment (15, length 4) leave their separators out.
    EXPECT_EQ(record.addressEnd, 10u);
    EXPECT_EQ(record.queryStart, 11u);
    EXPECT_EQ(record.queryLength, 3u);
    EXPECT_EQ(record.fragmentStart, 15u);
    EXPECT_EQ(record.fragmentLength, 4u);
    EXPECT_EQ(record.schemeLength, 4u);
    EXPECT_EQ(record.colonLength, 1u);

    text = u"file:///C:/x";
    ParseLink(text, record, 0);
    EXPECT_EQ(record.fileKind, LinkFileKind::DrivePath);
    // Of the five slashes, two introduce an empty authority and the third leads the path. The last
    // two belong to the path itself, which makes it a UNC path.
    text = u"file://///server/share";
    ParseLink(text, record, 0);
    EXPECT_EQ(record.fileKind, LinkFileKind::UncPath);
}

TEST(Links, FileUrlToPathCutsWhereThePathBegins)
{
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"file:///C:/My%20Docs/a", u"C:/My Docs/a"},
        {u"file:/C:/x", u"C:/x"},
        {u"file://localhost/C:/x", u"C:/x"},
        {u"file://///srv/share", u"//srv/share"},
        // Not a drive or UNC path inside: the URL stays.
        {u"file://host/share/x", u"file://host/share/x"},
        {u"http://h/C:/x", u"http://h/C:/x"},
    };
    for (const auto& [in, out] : cases) {
        std::u16string text = in;
        LinkRecord record;
        ParseLink(text, record, 0);
        FileUrlToPath(text, record);
        EXPECT_EQ(Narrow(text), Narrow(out)) << Narrow(in);
    }
}

TEST(Links, NormalizePath)
{
    // A ".." removes the segment before it, and one with nothing left to remove stays:
    // "/a/../../b" gives "/../b". The first segment of a path without a leading slash is not
    // removed, so "a/b/../../c" stops at "a/../c". In "a/../x/y/../z" even the later "y/.." stays.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"/a/./b/../c", u"/a/c"},
        {u"/a/b/..", u"/a/"},
        {u"/a/../../b", u"/../b"},
        {u"/a/././b", u"/a/b"},
        {u"/a/.", u"/a/"},
        {u"/../x", u"/../x"},
        {u"a/b/../../c", u"a/../c"},
        {u"/x/a/b/../../c", u"/x/c"},
        {u"/../..", u"/../.."},
        {u"/a/../b/../c", u"/c"},
        {u"a/../x/y/../z", u"a/../x/y/../z"},
        {u"/../a/../b", u"/../b"},
    };
    for (const auto& [in, out] : cases) {
        std::u16string path = in;
        NormalizePath(path);
        EXPECT_EQ(Narrow(path), Narrow(out)) << Narrow(in);
    }
}

// A hostile target of megabytes: folding it by searching again from the start after each change
// would take many minutes.
TEST(Links, NormalizePathOfALongPathTakesOnePass)
{
    std::u16string path = u"/top/";
    for (int i = 0; i < 200000; ++i)
        path += u"a/./../";
    // These segments pile up before the first ".." arrives, so the fold must step back through
    // 100000 of them. The counts match exactly; one more "../" would remove "top" as well.
    for (int i = 0; i < 100000; ++i)
        path += u"b/";
    for (int i = 0; i < 100000; ++i)
        path += u"../";
    path += u"end";
    NormalizePath(path);
    EXPECT_EQ(Narrow(path), "/top/end");
}

TEST(Links, PercentDecode)
{
    // Each valid triple becomes one unit and UTF-8 sequences are not joined, so "%C3%A9" gives two
    // units. Incomplete or non-hex triples and "%00" stay as written. In "%%41" the first "%" is
    // kept and decoding resumes at the second.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"%41%4a", u"AJ"},           {u"a%4", u"a%4"},     {u"%G1", u"%G1"}, {u"%20", u" "},
        {u"%C3%A9", u"\u00C3\u00A9"}, {u"a%00b", u"a%00b"}, {u"%", u"%"},     {u"%%41", u"%A"},
    };
    for (const auto& [in, out] : cases) {
        std::u16string text = in;
        PercentDecode(text);
        // Compared as UTF-16, because narrowing would hide a difference in the high byte.
        EXPECT_EQ(text, out) << Narrow(in);
    }
}

} // namespace
