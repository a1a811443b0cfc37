/*
 * Pins the exact output of XmlTree and AppendEscapedUtf8 by comparing whole strings, so a change
 * in indentation, attribute order or line ends fails a test. The tree tests intern names and
 * namespaces, create a root, hang attributes, text and children on the handles they get back, and
 * attach the root before serializing. One test leaves the attaching out to show that an unattached
 * root writes nothing.
 */
#include "platform/xml/xml_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using platform::XmlTree;

std::string Text(const std::vector<std::uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// The views are built from plain literals and so end at the first NUL: a case with U+0000 inside
// it would be cut short without notice.
struct EscapeCase
{
    const char* what;
    std::u16string_view input;
    std::string_view asText;
    std::string_view asAttribute;
};

// Every byte pinned: markup characters escaped, white space kept where a reader keeps it, and
// whatever XML 1.0 has no character for left out rather than written as a broken part.
const EscapeCase kEscapeCases[] = {
    {"markup", u"a<b>&c\"'", "a&lt;b&gt;&amp;c\"'", "a&lt;b&gt;&amp;c&quot;'"},
    {"white space", u"a\tb\nc\rd", "a\tb\nc&#13;d", "a&#9;b&#10;c&#13;d"},
    {"control codes", u"\x01x\x08\x0B\x0Cy\x1F\x7F", "xy\x7F", "xy\x7F"},
    {"non-characters", u"a\uFFFEb\uFFFFc\uFFFD", "abc\xEF\xBF\xBD", "abc\xEF\xBF\xBD"},
    {"lone surrogates",
     u"\xD83D"
     u"a\xDE00"
     u"b\xD83D",
     "ab", "ab"},
    {"surrogate pair", u"\xD83D\xDE00", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
    {"two and three bytes", u"\u00E9\u07FF\u0800\u20AC", "\xC3\xA9\xDF\xBF\xE0\xA0\x80\xE2\x82\xAC",
     "\xC3\xA9\xDF\xBF\xE0\xA0\x80\xE2\x82\xAC"},
    {"empty", u"", "", ""},
};

TEST(XmlTreeTest, EscapesAndDropsWhatXmlCannotCarry)
{
    for (const EscapeCase& c : kEscapeCases) {
        std::string text;
        platform::AppendEscapedUtf8(text, c.input, false);
        EXPECT_EQ(text, c.asText) << c.what;
        std::string attribute;
        platform::AppendEscapedUtf8(attribute, c.input, true);
        EXPECT_EQ(attribute, c.asAttribute) << c.what;
    }
}

// Long text is written piece by piece: a pair of surrogates, and an unpaired one before it, read
// the same wherever the pieces end.
TEST(XmlTreeTest, LongTextIsEscapedAsAWhole)
{
    // Moves the surrogates across offset 4096. A piece ending there would fall just before the
    // unpaired one when before is 4096, between it and the pair at 4095, and inside the pair at
    // 4094.
    for (std::size_t before = 4090; before < 4100; ++before) {
        const std::u16string text =
            std::u16string(before, u'a') + u"\xD83D\xD83D\xDE00\"" + std::u16string(9000, u'b');
        // The first D83D is followed by another high surrogate and is dropped; the second joins
        // DE00 into this one four-byte character.
        const std::string pair = "\xF0\x9F\x98\x80";
        const std::string tail(9000, 'b');
        std::string attribute;
        platform::AppendEscapedUtf8(attribute, text, true);
        EXPECT_EQ(attribute, std::string(before, 'a') + pair + "&quot;" + tail) << before;

        XmlTree tree;
        const auto root = tree.CreateRoot(tree.InternName(u"r"), XmlTree::kNoNamespace);
        tree.SetAttribute(root, tree.InternName(u"v"), text);
        tree.SetText(root, text);
        tree.Attach(root);
        // The same input in both places: the quote is escaped inside the attribute and stays bare
        // in the text.
        EXPECT_EQ(Text(tree.Serialize()),
                  "<r v=\"" + attribute + "\">" + std::string(before, 'a') + pair + "\"" + tail + "</r>")
            << before;
    }
}

TEST(XmlTreeTest, WritesTextAndAttributesEscapedInPlace)
{
    XmlTree tree;
    const auto ns = tree.InternNamespace(u"urn:a&b");
    const auto root = tree.CreateRoot(tree.InternName(u"r"), ns);
    const auto name = tree.InternName(u"v");
    tree.SetAttribute(root, name, u"1<2");
    // The smallest int is written as a difference because 2147483648 does not fit an int, so its
    // negation would have a wider type.
    tree.SetAttribute(root, tree.InternName(u"n"), -2147483647 - 1);
    tree.SetText(root, u"x\x01&y");
    tree.Attach(root);
    EXPECT_EQ(Text(tree.Serialize()), "<r xmlns=\"urn:a&amp;b\" v=\"1&lt;2\" n=\"-2147483648\">x&amp;y</r>");
}

TEST(XmlTreeTest, DeclaresANamespaceWhereItIsNotInScope)
{
    XmlTree tree;
    const auto main = tree.InternNamespace(u"urn:main");
    const auto other = tree.InternNamespace(u"urn:other");
    const auto root = tree.CreateRoot(tree.InternName(u"m", u"root"), main);
    // Set like any other attribute, yet it binds the prefix o, since its value is the URI interned
    // as other.
    tree.SetAttribute(root, tree.InternName(u"xmlns:o"), u"urn:other");
    // Declared on the root: no declaration again.
    tree.AddChild(root, tree.InternName(u"o", u"a"), other);
    // A prefix bound elsewhere, and the default namespace, are declared on the element itself,
    // and only for its own subtree.
    const auto q = tree.AddChild(root, tree.InternName(u"q", u"b"), other);
    // Inside q:b the prefix is already bound, so q:c repeats nothing. Its uncle q:d, outside that
    // subtree, has to declare it again.
    tree.AddChild(q, tree.InternName(u"q", u"c"), other);
    tree.AddChild(root, tree.InternName(u"q", u"d"), other);
    // The root binds urn:main to the prefix m only, so an element without a prefix needs a default
    // declaration of its own.
    const auto plain = tree.AddChild(root, tree.InternName(u"e"), main);
    // Without the empty xmlns, f would inherit urn:main from its parent.
    tree.AddChild(plain, tree.InternName(u"f"), XmlTree::kNoNamespace);
    tree.Attach(root);
    EXPECT_EQ(Text(tree.Serialize()), "<m:root xmlns:m=\"urn:main\" xmlns:o=\"urn:other\">\n"
                                      "\t<o:a/>\n"
                                      "\t<q:b xmlns:q=\"urn:other\">\n\t\t<q:c/>\n\t</q:b>\n"
                                      "\t<q:d xmlns:q=\"urn:other\"/>\n"
                                      "\t<e xmlns=\"urn:main\">\n\t\t<f xmlns=\"\"/>\n\t</e>\n"
                                      "</m:root>");
}

TEST(XmlTreeTest, AttachLeavesOutWhatCameLaterAndWhatWasDropped)
{
    XmlTree tree;
    const auto name = tree.InternName(u"x");
    const auto root = tree.CreateRoot(name, XmlTree::kNoNamespace);
    const auto early = tree.AddChild(root, name, XmlTree::kNoNamespace);
    // Attaching the child fixes what is written below it, although its parent is attached only
    // later.
    tree.Attach(early);
    // Added below an element already attached: never written.
    tree.AddChild(early, name, XmlTree::kNoNamespace);
    const auto dropped = tree.AddChild(root, name, XmlTree::kNoNamespace);
    tree.Drop(dropped);
    tree.Attach(root);
    EXPECT_TRUE(tree.IsAttached(early));
    EXPECT_FALSE(tree.IsAttached(dropped));
    // HasChildren still counts the late child that Serialize leaves out.
    EXPECT_TRUE(tree.HasChildren(early));
    EXPECT_EQ(Text(tree.Serialize()), "<x>\n\t<x/>\n</x>");
}

TEST(XmlTreeTest, NothingButTheDeclarationWithoutAnAttachedRoot)
{
    XmlTree tree;
    tree.SetDeclaration(true);
    // Created but not attached, so even the empty element is missing from the output. The
    // declaration ends in a carriage return and line feed, unlike the lines of the tree.
    tree.CreateRoot(tree.InternName(u"x"), XmlTree::kNoNamespace);
    EXPECT_EQ(Text(tree.Serialize()), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n");
}

TEST(XmlTreeTest, KeepsTheOrderOfChildrenAndAttributesAroundTextAndReplacements)
{
    XmlTree tree;
    const auto a = tree.InternName(u"a");
    const auto b = tree.InternName(u"b");
    const auto x = tree.InternName(u"x");
    const auto root = tree.CreateRoot(tree.InternName(u"r"), XmlTree::kNoNamespace);
    tree.SetAttribute(root, a, u"1");
    tree.SetText(root, u"first");
    tree.SetAttribute(root, b, 2);
    // Setting a again replaces its value in its first position, so it stays ahead of b.
    tree.SetAttribute(root, a, u"3");
    tree.SetText(root, u"second");
    const auto first = tree.AddChild(root, x, XmlTree::kNoNamespace);
    EXPECT_FALSE(tree.HasChildBesides(root, first));
    // The handle of a dropped element can still be passed to HasChildBesides below.
    tree.Drop(first);
    tree.SetText(tree.AddChild(root, x, XmlTree::kNoNamespace), u"2");
    EXPECT_TRUE(tree.HasChildBesides(root, first));
    tree.SetAttribute(tree.AddChild(root, x, XmlTree::kNoNamespace), a, u"3");
    // A dropped last child leaves no blank line or stray indentation behind.
    tree.Drop(tree.AddChild(root, x, XmlTree::kNoNamespace));
    tree.Attach(root);
    EXPECT_EQ(Text(tree.Serialize()), "<r a=\"3\" b=\"2\">second\n\t<x>2</x>\n\t<x a=\"3\"/>\n</r>");
}

TEST(XmlTreeTest, ADeclarationSetAgainAsANumberBindsNoLonger)
{
    XmlTree tree;
    const auto other = tree.InternNamespace(u"urn:o");
    const auto root = tree.CreateRoot(tree.InternName(u"r"), XmlTree::kNoNamespace);
    const auto declaration = tree.InternName(u"xmlns:o");
    tree.SetAttribute(root, declaration, u"urn:o");
    tree.AddChild(root, tree.InternName(u"o", u"a"), other);
    tree.Attach(root);
    EXPECT_EQ(Text(tree.Serialize()), "<r xmlns:o=\"urn:o\">\n\t<o:a/>\n</r>");
    // Changes the tree after it was attached and serialized. With the number as its value, the
    // attribute no longer binds o to urn:o, so the child has to declare the prefix itself.
    tree.SetAttribute(root, declaration, 5);
    EXPECT_EQ(Text(tree.Serialize()), "<r xmlns:o=\"5\">\n\t<o:a xmlns:o=\"urn:o\"/>\n</r>");
}

} // namespace
