/*
 * Pins how a package names its parts and relationships: numbers become ids, part and link names
 * split into folder and file, and targets are written relative to a source part. CFUri values are
 * compared with fixed text, then passed to MakeTarget, which builds on the split folder.
 * ReplaceAll and the id slots of CFRIdOwner are checked on their own.
 */
#include "package/opc/package.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Copies each UTF-16 unit into one char, which keeps ASCII only, so it serves the failure messages
// and not the comparisons.
std::string Narrow(std::u16string_view s)
{
    return std::string(s.begin(), s.end());
}

TEST(PartNamesTest, RelationshipIdsHaveAtLeastFiveDigits)
{
    // Five digits is a minimum width, not a limit: 1 is padded to 00001, 123456 keeps its six
    // digits and the largest 32-bit value keeps all ten.
    const std::pair<std::uint32_t, std::u16string_view> cases[] = {
        {1, u"rId00001"},
        {12345, u"rId12345"},
        {123456, u"rId123456"},
        {0, u"rId00000"},
        {4294967295u, u"rId4294967295"},
    };
    for (const auto& [number, text] : cases)
        EXPECT_EQ(MakeRelationshipId(number), text) << number;
}

TEST(PartNamesTest, RelationshipNumbersAreUniqueAcrossThreads)
{
    constexpr int kThreads = 4;
    constexpr int kDraws = 1000;
    // Sized before the threads start, so the outer vector never moves and each thread appends to
    // its own element without a lock.
    std::vector<std::vector<std::uint32_t>> drawn(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&drawn, t] {
            for (int i = 0; i < kDraws; ++i)
                drawn[t].push_back(NextRelationshipId());
        });
    for (auto& thread : threads)
        thread.join();
    std::set<std::uint32_t> all;
    for (const auto& numbers : drawn)
        all.insert(numbers.begin(), numbers.end());
    // A set drops duplicates, so 4 * 1000 draws leave 4000 entries only if no number came up
    // twice.
    EXPECT_EQ(all.size(), std::size_t{kThreads * kDraws});
    EXPECT_EQ(all.count(0), 0u);
}

TEST(PartNamesTest, SetSplitsNamesAndNormalisesExternalTargets)
{
    struct Case
    {
        CFUri::Kind kind;
        std::u16string_view text;
        std::u16string_view fullName;
        std::u16string_view fileName;
        std::u16string_view folder;
    };
    using K = CFUri::Kind;
    const Case cases[] = {
        {K::Part, u"/word/document.xml", u"/word/document.xml", u"document.xml", u"/word/"},
        {K::Part, u"/word/media", u"/word/media", u"media", u"/word/"},
        {K::Part, u"/", u"/", u"", u""},
        // Too short, or a dot in the folder but none in the file name: nothing is split.
        {K::Part, u"/a.x", u"/a.x", u"", u""},
        {K::Part, u"/a.b/file", u"/a.b/file", u"", u""},
        {K::External, u"C:\\docs\\a b.doc", u"file:///C:\\docs\\a b.doc", u"", u""},
        {K::External, u"www.example.com/a b", u"http://www.example.com/a b", u"", u""},
        {K::External, u"http://example.com/x.htm", u"http://example.com/x.htm", u"x.htm",
         u"http://example.com/"},
        {K::External, u"mailto:me@example.com", u"mailto:me@example.com", u"", u""},
        {K::External, u"\\\\server\\share", u"\\\\server\\share", u"", u""},
    };
    for (const Case& c : cases) {
        const CFUri uri(c.text, c.kind);
        EXPECT_EQ(uri.FullName(), c.fullName) << Narrow(c.text);
        EXPECT_EQ(uri.FileName(), c.fileName) << Narrow(c.text);
        EXPECT_EQ(uri.Folder(), c.folder) << Narrow(c.text);
    }
    // A name that does not split keeps what an earlier one gave.
    CFUri uri(u"/word/document.xml", K::Part);
    // GetName works from the full name, so it follows this second Set while FileName still answers
    // for the first.
    uri.Set(u"/a.b/file");
    EXPECT_EQ(uri.FileName(), u"document.xml");
    EXPECT_EQ(uri.GetName(), u"a.b/file");
}

TEST(PartNamesTest, EntryNamesDropTheLeadingSlash)
{
    const CFUri document(u"/word/document.xml", CFUri::Kind::Part);
    EXPECT_EQ(document.GetName(), u"word/document.xml");
    EXPECT_EQ(document.GetFolder(), u"word/");
    EXPECT_EQ(CFUri(u"/styles.xml", CFUri::Kind::Part).GetFolder(), u"");
    EXPECT_EQ(CFUri(u"word/document.xml", CFUri::Kind::Part).GetName(), u"");
    EXPECT_EQ(CFUri(u"/", CFUri::Kind::Part).GetName(), u"");
}

TEST(PartNamesTest, TargetsAreRelativeToTheSourceFolder)
{
    using K = CFUri::Kind;
    const CFUri root = CFUri::PackageRoot();
    const CFUri document(u"/word/document.xml", K::Part);
    const CFUri folderless(u"/abc", K::Part);
    struct Case
    {
        const CFUri* source;
        CFUri target;
        TargetMode mode;
        std::u16string_view expected;
    };
    // The source folder is cut from the front of the target: /word/ taken off /word/media/image
    // 1.png leaves media/image 1.png, and the space becomes %20. A target outside that folder
    // gives an empty result, not a path with "..".
    const Case cases[] = {
        {&root, CFUri(u"/word/document.xml", K::Part), TargetMode::Internal, u"word/document.xml"},
        {&document, CFUri(u"/word/media/image 1.png", K::Part), TargetMode::Internal, u"media/image%201.png"},
        {&document, CFUri(u"/docProps/app.xml", K::Part), TargetMode::Internal, u""},
        {&document, CFUri(u"www.example.com/a b", K::External), TargetMode::External,
         u"http://www.example.com/a%20b"},
        {&document, CFUri(u"/word/media/x.png", K::Part), kNoId<TargetMode>, u""},
        // A source without a folder has nothing to be relative to.
        {&folderless, CFUri(u"/abc/x.xml", K::Part), TargetMode::Internal, u""},
        {&folderless, CFUri(u"www.example.com", K::External), TargetMode::External, u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CFUri::MakeTarget(*c.source, c.target, c.mode), c.expected) << Narrow(c.target.FullName());
    EXPECT_EQ(root.FullName(), u"/");
}

TEST(PartNamesTest, ReplaceAllDoesNotSearchItsReplacements)
{
    EXPECT_EQ(ReplaceAll(u"aa", u"b", u"aaaaa"), u"bba");
    // Searching the replacement again would never end here, since each a turns into text that
    // contains a.
    EXPECT_EQ(ReplaceAll(u"a", u"aa", u"aba"), u"aabaa");
    EXPECT_EQ(ReplaceAll(u" ", u"%20", u" x "), u"%20x%20");
    // An empty search text matches nothing and leaves the input as it was.
    EXPECT_EQ(ReplaceAll(u"", u"x", u"abc"), u"abc");
}

TEST(PartNamesTest, IdOwnerRefusesBadIndexes)
{
    // Two slots, so indexes 0 and 1 are valid and 2 is the first one refused.
    CFRIdOwner owner(2);
    owner.SetId(7, 1);
    EXPECT_EQ(owner.GetId(1), 7u);
    EXPECT_EQ(owner.GetRId(1), u"rId00007");
    EXPECT_THROW(owner.SetId(1, 2), CFRIdOwner::ErrBadIDIndex);
    EXPECT_THROW(owner.GetId(2), CFRIdOwner::ErrBadIDIndex);
    owner.ClearIds();
    EXPECT_EQ(owner.GetId(1), 0u);
    CFRIdOwner none;
    EXPECT_THROW(none.ClearIds(), CFRIdOwner::ErrBadIDCount);
}

} // namespace
