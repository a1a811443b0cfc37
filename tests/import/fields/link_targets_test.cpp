// Link targets against the host's two bases: the link base, where absolute targets are looked
// for, and the document's own folder, against which relative targets are resolved.
#include "mark_import.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Imports one hyperlink to `target`; returns the stream and, through `link`, the mark's target
// ("(none)" without a mark).
hosttest::HostStream ImportLink(const std::string& target, const HostOptions& options, std::u16string& link)
{
    DocxBuilder docx;
    docx.MainRelationship("rId1", "hyperlink", target, true);
    docx.Body("<w:p><w:hyperlink r:id=\"rId1\"><w:r><w:t>x</w:t></w:r></w:hyperlink></w:p>");
    hosttest::HostStream stream = ImportWithOptions(docx, options);
    link = u"(none)";
    if (!stream.blocks.empty()) {
        for (const MarkSpan& span : MarkSpans(stream.blocks[0])) {
            if (span.kind == 1)
                link = span.data;
        }
    }
    return stream;
}

struct Case
{
    std::string target;
    std::u16string link;
};

void ExpectLinks(const HostOptions& options, const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        std::u16string link;
        ImportLink(c.target, options, link);
        EXPECT_EQ(link, c.link);
    }
}

} // namespace

TEST(LinkTargets, WithoutBasesOnlyFilePathsChange)
{
    ExpectLinks({}, {
                        {"http://example.com/a/b.htm?q#f", u"http://example.com/a/b.htm?q#f"},
                        {"mailto:me@example.com", u"mailto:me@example.com"},
                        {"C:/dir/f.doc", u"C:\\dir\\f.doc"},
                        {"\\\\server\\share/f.doc", u"\\\\server\\share\\f.doc"},
                        {"sub/f.doc", u"sub\\f.doc"},
                        // A file URL becomes its path, cut where the path begins.
                        {"file:///C:/My%20Docs/a.doc", u"C:\\My Docs\\a.doc"},
                        {"file:/C:/x/a.doc", u"C:\\x\\a.doc"},
                        {"file://localhost/C:/x/a.doc", u"C:\\x\\a.doc"},
                        {"file://///server/share/a.doc", u"\\\\server\\share\\a.doc"},
                    });
}

TEST(LinkTargets, RelativeTargetsResolveAgainstTheDocumentsFolder)
{
    HostOptions drive;
    drive.documentPath = u"C:\\docs\\report";
    ExpectLinks(drive, {
                           {"a.htm", u"C:\\docs\\report\\a.htm"},
                           {"sub/../../up.htm?q=1#f", u"C:\\docs\\up.htm?q=1#f"},
                           {"/root.htm", u"C:\\root.htm"},
                           {"http://example.com/", u"http://example.com/"},
                       });

    HostOptions web;
    web.documentPath = u"http://host/base/";
    ExpectLinks(web, {
                         {"a/b.htm", u"http://host/base/a/b.htm"},
                         {"../up.htm", u"http://host/up.htm"},
                         {"//other/x.htm", u"http://other/x.htm"},
                     });
}

TEST(LinkTargets, AbsoluteTargetsMoveToTheLinkBase)
{
    HostOptions options;
    options.linkBase = u"\\\\srv\\share\\links";
    ExpectLinks(options, {
                             {"http://example.com/dir/page.htm?x", u"\\\\srv\\share\\links\\page.htm?x"},
                             {"C:/far/away/pic.png", u"\\\\srv\\share\\links\\pic.png"},
                             {"http://example.com", u"\\\\srv\\share\\links\\"},
                             // A mail address is no place: it stays as it is.
                             {"mailto:me@example.com", u"mailto:me@example.com"},
                         });

    // A "#" in the host's own folder is part of its name.
    HostOptions hashed;
    hashed.linkBase = u"C:\\C#\\links";
    ExpectLinks(hashed, {{"http://example.com/dir/page.htm", u"C:\\C#\\links\\page.htm"}});
}

TEST(LinkTargets, TheDocumentFolderReachesTheHost)
{
    struct FolderCase
    {
        std::u16string documentPath;
        std::u16string fallbackPath;
        std::u16string settingsPath;
        std::u16string relative; // where "a.htm" resolves to
    };
    const FolderCase cases[] = {
        // A "#" in the host's own folder is part of a name.
        {u"C:\\C#\\docs", u"", u"C:\\C#\\docs\\", u"C:\\C#\\docs\\a.htm"},
        {u"file://localhost/C:/x", u"", u"C:\\x\\", u"C:\\x\\a.htm"},
        // The fallback names a file: its folder is the base.
        {u"", u"C:\\fall\\doc.docx", u"C:\\fall\\", u"C:\\fall\\a.htm"},
        {u"relative\\folder", u"", u"", u"a.htm"},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(ToUtf8(c.documentPath + c.fallbackPath));
        HostOptions options;
        options.documentPath = c.documentPath;
        options.fallbackPath = c.fallbackPath;
        std::u16string link;
        const hosttest::HostStream stream = ImportLink("a.htm", options, link);
        EXPECT_EQ(stream.documentPath, c.settingsPath);
        EXPECT_EQ(link, c.relative);
    }
}
