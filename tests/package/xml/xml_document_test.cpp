/*
 * Builds small documents through CFXmlDocument and CFXmlNode and compares the saved bytes with the
 * exact text expected. The usual path is to create a root, add children and attributes through the
 * returned references, close the root and call Save; without the close, only the declaration comes
 * out. Calls that must fail go through ErrorCode, which turns a CFError into its number. The last
 * test streams part of a document, resets it and requires the next part to match one from a new
 * document.
 */
#include "package/xml/xml_document.h"

#include "frame/error.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The declaration ends in CR LF, while the line breaks in the expected bodies are a bare LF, so
// the two must not be unified.
constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
constexpr std::string_view kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr std::string_view kR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

std::string Saved(const CFXmlDocument& document)
{
    const auto bytes = document.Save();
    return std::string(bytes.begin(), bytes.end());
}

std::string Part(std::string_view body)
{
    return std::string(kDeclaration) + std::string(body);
}

// A w:document root declaring r, and the markup compatibility namespace, which has no prefix and is
// not declared.
CFXmlNode& WordRoot(CFXmlDocument& document)
{
    const NamespaceId declared[] = {NamespaceId::Relationships, NamespaceId::MarkupCompatibility};
    return document.CreateRootPrefixed(ElementId::document, NamespaceId::WordMain, declared);
}

std::string WordRootStart()
{
    return "<w:document xmlns:w=\"" + std::string(kW) + "\" xmlns:r=\"" + std::string(kR) + "\"";
}

// Runs f and returns the code of the CFError it throws, or 0 if it returns normally. Other
// exceptions pass through and fail the test.
template <typename F> std::uint32_t ErrorCode(F f)
{
    try {
        f();
    } catch (const CFError& e) {
        return e.Code();
    }
    return 0;
}

TEST(XmlDocumentTest, IndentsOneTabPerLevelInCreationOrder)
{
    CFXmlDocument document;
    CFXmlNode& root = WordRoot(document);
    CFXmlNode& body = root.CreateChild(ElementId::body, u"w");
    CFXmlNode& first = body.CreateChild(ElementId::p, u"w");
    CFXmlNode& second = body.CreateChild(ElementId::p, u"w");
    // Filled after its later sibling exists: the order stays the order of creation.
    first.CreateChild(ElementId::r, u"w").CreateChild(ElementId::t, u"w").SetText(u"a & b");
    second.SetAttribute(AttributeId::id, u"r", u"rId00001");
    // The root is at depth 0 and body at 1, so a paragraph is at 2 and is written after two tabs.
    EXPECT_EQ(first.Depth(), 2u);
    EXPECT_EQ(first.Parent(), &body);
    root.Close();
    // An element that holds text keeps its closing tag on the same line, one with children puts it
    // on its own line at its own indent, and one with neither is self-closed. No line break
    // follows the root's end tag.
    EXPECT_EQ(Saved(document), Part(WordRootStart() + ">\n"
                                                      "\t<w:body>\n"
                                                      "\t\t<w:p>\n"
                                                      "\t\t\t<w:r>\n"
                                                      "\t\t\t\t<w:t>a &amp; b</w:t>\n"
                                                      "\t\t\t</w:r>\n"
                                                      "\t\t</w:p>\n"
                                                      "\t\t<w:p r:id=\"rId00001\"/>\n"
                                                      "\t</w:body>\n"
                                                      "</w:document>"));
}

TEST(XmlDocumentTest, RootWithoutChildrenOrNeverClosed)
{
    CFXmlDocument empty;
    empty.CreateRootNs(ElementId::Types, NamespaceId::ContentTypes).Close();
    EXPECT_EQ(Saved(empty),
              Part("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"));

    // The root and its child exist but Close is never called, so Save gives the declaration and
    // nothing of the tree.
    CFXmlDocument open;
    open.CreateRootNs(ElementId::Types, NamespaceId::ContentTypes).CreateChild(ElementId::Default);
    EXPECT_EQ(Saved(open), Part(""));
}

TEST(XmlDocumentTest, TheRootsOwnNamespaceIsDeclaredOnce)
{
    CFXmlDocument document;
    // The root's own namespace is in the list, so it is written at its place there, after r. When
    // the list leaves it out, as in WordRoot, it comes first.
    const NamespaceId declared[] = {NamespaceId::Relationships, NamespaceId::WordMain};
    document.CreateRootPrefixed(ElementId::hdr, NamespaceId::WordMain, declared).Close();
    EXPECT_EQ(Saved(document),
              Part("<w:hdr xmlns:r=\"" + std::string(kR) + "\" xmlns:w=\"" + std::string(kW) + "\"/>"));
}

TEST(XmlDocumentTest, DroppedChildrenLeaveTheirSlots)
{
    CFXmlDocument document;
    CFXmlNode& root = WordRoot(document);
    CFXmlNode& run = root.CreateChild(ElementId::r, u"w");
    CFXmlNode& properties = run.CreateChild(ElementId::rPr, u"w");
    // The node is dropped but its slot in the parent stays, which is why the parent still reports
    // children below.
    EXPECT_TRUE(properties.DropIfEmpty());
    // Only dropped children: it still has children, so it is not dropped, and it is written empty.
    EXPECT_TRUE(run.HasChildren());
    EXPECT_FALSE(run.DropIfEmpty());
    CFXmlNode& paragraph = root.CreateChild(ElementId::p, u"w");
    // Empty as well, but DropIfEmpty is never called on it, so it is written as an empty element.
    paragraph.CreateChild(ElementId::pPr, u"w");
    CFXmlNode& last = paragraph.CreateChild(ElementId::r, u"w");
    // Drops the last child, so the paragraph's closing tag has to take its line break from pPr,
    // the child before it.
    EXPECT_TRUE(last.DropIfEmpty());
    EXPECT_FALSE(paragraph.DropIfEmpty());
    EXPECT_FALSE(root.DropIfEmpty());
    root.Close();
    // The closing line break follows the last child still present.
    EXPECT_EQ(Saved(document), Part(WordRootStart() + ">\n"
                                                      "\t<w:r/>\n"
                                                      "\t<w:p>\n"
                                                      "\t\t<w:pPr/>\n"
                                                      "\t</w:p>\n"
                                                      "</w:document>"));
    // The reference to a dropped node can still be called, but changing the node raises error 9.
    EXPECT_EQ(ErrorCode([&] { properties.SetText(u"x"); }), 9u);
}

TEST(XmlDocumentTest, IndentStopsAt254Tabs)
{
    CFXmlDocument document;
    CFXmlNode* node = &document.CreateRootNs(ElementId::sdt, NamespaceId::WordMain);
    // Each pass nests one element deeper, so node ends at depth 300 and is the only element
    // without children.
    for (int depth = 1; depth <= 300; ++depth)
        node = &node->CreateChild(ElementId::sdt);
    // node has moved down to the deepest element, so the root is fetched again to be closed.
    document.Root().Close();
    const std::string saved = Saved(document);
    // From depth 254 on the indent stays at 254 tabs. The self-closed element at depth 300 must
    // therefore follow a line break and exactly 254 tabs, and no run of 255 may occur anywhere.
    const std::string deepest = "\n" + std::string(254, '\t') + "<sdt/>";
    EXPECT_NE(saved.find(deepest), std::string::npos);
    EXPECT_EQ(saved.find(std::string(255, '\t')), std::string::npos);
}

TEST(XmlDocumentTest, AttributeValues)
{
    CFXmlDocument document;
    CFXmlNode& root = document.CreateRootPrefixed(ElementId::pgSz, NamespaceId::WordMain);
    root.SetAttribute(AttributeId::w, u"w", u"1");
    // Zero, and the empty string on the next line, are real values: both attributes are written,
    // not left out.
    root.SetAttributeInt(AttributeId::h, u"w", 0);
    root.SetAttributeStringNs(AttributeId::orient, NamespaceId::WordMain, u"");
    // The same qualified name set again keeps its place and takes the second value.
    root.SetAttributeRaw(u"w:w", u"\"2\"");
    // Raw means that the qualified name is given as text. It does not switch off escaping: the
    // quotes in the value set just before come out as &quot;.
    root.SetAttributeRawInt(u"w:code", -7);
    root.SetTextNumber(-5);
    root.Close();
    // Attributes appear in the order in which their names were first set, so w:w stays ahead of
    // w:h although its value was replaced last.
    EXPECT_EQ(Saved(document),
              Part("<w:pgSz xmlns:w=\"" + std::string(kW) +
                   "\" w:w=\"&quot;2&quot;\" w:h=\"0\" w:orient=\"\" w:code=\"-7\">-5</w:pgSz>"));
}

TEST(XmlDocumentTest, ForbiddenCharactersNeverReachThePart)
{
    CFXmlDocument document;
    CFXmlNode& root = document.CreateRootPrefixed(ElementId::t, NamespaceId::WordMain);
    root.SetAttributeString(AttributeId::val, u"a\x02\uFFFF"
                                              u"b");
    // The length is given because the text holds a NUL, which would otherwise end it after x. The
    // six units are x, NUL, y, a lone surrogate, z and 0x0B, and only x, y and z may be written.
    root.SetText(std::u16string_view(u"x\x00y\xD800z\x0B", 6));
    root.Close();
    EXPECT_EQ(Saved(document), Part("<w:t xmlns:w=\"" + std::string(kW) + "\" val=\"ab\">xyz</w:t>"));
}

TEST(XmlDocumentTest, ChildrenInOtherNamespacesDeclareThemselves)
{
    CFXmlDocument document;
    // Declares vt on the root, so vt:link below needs no declaration of its own; dc is not listed,
    // so dc:title has to carry one.
    const NamespaceId declared[] = {NamespaceId::VariantTypes};
    CFXmlNode& root = document.CreateRootNs(ElementId::Properties, NamespaceId::ExtendedProperties, declared);
    root.CreateChild(ElementId::Application).SetText(u"vk15");
    root.CreateChildNs(ElementId::link, NamespaceId::VariantTypes);
    root.CreateChildNs(ElementId::title, NamespaceId::DublinCore);
    root.Close();
    EXPECT_EQ(
        Saved(document),
        Part("<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\""
             " xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">\n"
             "\t<Application>vk15</Application>\n"
             "\t<vt:link/>\n"
             "\t<dc:title xmlns:dc=\"http://purl.org/dc/elements/1.1/\"/>\n"
             "</Properties>"));
}

TEST(XmlDocumentTest, BadIdsAndMissingElementsRaiseGeneral)
{
    CFXmlDocument document;
    // No root has been created yet, so there is no element to add a child to.
    EXPECT_EQ(ErrorCode([&] { document.Root().CreateChild(ElementId::p); }), 9u);
    EXPECT_EQ(ErrorCode([&] {
                  document.CreateRootNs(static_cast<ElementId>(kIdCount<ElementId>), NamespaceId::WordMain);
              }),
              9u);
    // The failed call above must leave the document able to take a root.
    CFXmlNode& root = document.CreateRootNs(ElementId::document, NamespaceId::WordMain);
    EXPECT_EQ(ErrorCode([&] { root.CreateChild(static_cast<ElementId>(kIdCount<ElementId>)); }), 9u);
    EXPECT_EQ(ErrorCode([&] { root.CreateChild(kNoId<ElementId>); }), 9u);
    EXPECT_EQ(
        ErrorCode([&] { root.SetAttributeString(static_cast<AttributeId>(kIdCount<AttributeId>), u"x"); }),
        9u);
    // The number is a literal, not kIdCount, so it must stay outside the list of namespaces for
    // this check to hold.
    EXPECT_EQ(ErrorCode([&] { root.CreateChildNs(ElementId::p, static_cast<NamespaceId>(25)); }), 9u);
    // xfrm is the last valid element id and must still be accepted, which pins the upper bound
    // from the inside.
    EXPECT_EQ(ErrorCode([&] { root.CreateChild(ElementId::xfrm); }), 0u);
}

TEST(XmlDocumentTest, NodesKeepTheirAddressesAndOwner)
{
    int owner = 0;
    auto document = CFXmlDocument::Create(&owner);
    CFXmlNode& root = document->CreateRootNs(ElementId::body, NamespaceId::WordMain);
    CFXmlNode& first = root.CreateChild(ElementId::p);
    // Enough siblings to force more storage. If nodes moved as it grew, first would dangle and the
    // attribute set below would be lost or land elsewhere.
    for (int i = 0; i < 2000; ++i)
        root.CreateChild(ElementId::p);
    first.SetAttributeInt(AttributeId::val, 1);
    EXPECT_EQ(first.Owner(), &owner);
    EXPECT_EQ(&first.Document(), document.get());
    root.Close();
    EXPECT_NE(Saved(*document).find("\n\t<p val=\"1\"/>\n\t<p/>"), std::string::npos);
}

// A stream sink that accepts the bytes and throws them away; the test needs the document to have
// streamed, not what it wrote.
bool Discard(void*, std::span<const std::uint8_t>)
{
    return true;
}

// A package writes each part into the document of the part before: what the last part interned,
// declared, streamed or left open must not show in the next.
TEST(XmlDocumentTest, AResetDocumentWritesTheNextPartAsANewOneWould)
{
    // Run on the reused and on the new document. It uses names that a leftover would disturb: the
    // w prefix, dc, which the first part also declares, and vt bound to another URI than its usual
    // one.
    const auto writeSecond = [](CFXmlDocument& document) {
        const NamespaceId declared[] = {NamespaceId::Relationships};
        CFXmlNode& root = document.CreateRootPrefixed(ElementId::hdr, NamespaceId::WordMain, declared);
        CFXmlNode& p = root.CreateChildNs(ElementId::p, NamespaceId::WordMain);
        p.SetAttributeStringNs(AttributeId::val, NamespaceId::WordMain, u"a&b");
        p.CreateChildNs(ElementId::title, NamespaceId::DublinCore).SetText(u"t");
        root.CreateChild(ElementId::link, u"vt", u"urn:other").SetAttributeInt(AttributeId::id, 7);
        root.Close();
    };

    int firstOwner = 0;
    int secondOwner = 0;
    CFXmlDocument reused(&firstOwner);
    {
        // Another namespace bound to the w prefix, a streamed body of many pages of elements, and
        // a root that is never closed.
        CFXmlNode& root = reused.CreateRoot(ElementId::document, u"w", u"urn:not-word");
        // The w prefix already stands for urn:not-word here, so the Word namespace cannot simply
        // rely on it.
        CFXmlNode& body = root.CreateChildNs(ElementId::body, NamespaceId::WordMain);
        reused.StartStream(Discard, nullptr);
        for (int i = 0; i < 3000; ++i) {
            CFXmlNode& p = body.CreateChildNs(ElementId::p, NamespaceId::WordMain);
            p.SetAttributeInt(AttributeId::val, i);
            p.CreateChildNs(ElementId::title, NamespaceId::DublinCore);
        }
        // Sends the finished paragraphs to the sink. The paragraph added afterwards is still
        // unwritten when Reset comes, so both streamed and pending content must be cleared.
        ASSERT_TRUE(reused.WriteFinishedChildren(body));
        body.CreateChildNs(ElementId::p, NamespaceId::WordMain);
    }
    // The node references of the first part ended with the block above, so none can be used after
    // this call. Reset also swaps the owner.
    reused.Reset(&secondOwner);
    EXPECT_FALSE(reused.HasRoot());
    EXPECT_FALSE(reused.IsStreaming());
    writeSecond(reused);

    CFXmlDocument fresh(&secondOwner);
    writeSecond(fresh);
    // Compared with a new document instead of fixed text, so a change in formatting does not touch
    // this test; only a difference between the two fails it.
    EXPECT_EQ(Saved(reused), Saved(fresh));
    EXPECT_EQ(reused.Root().Owner(), &secondOwner);
}

} // namespace
