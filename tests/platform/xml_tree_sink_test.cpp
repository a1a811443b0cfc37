// A large tree written to a sink piece by piece gives the bytes of the whole, and a sink that
// refuses a piece ends the writing.
#include "platform/xml/xml_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::XmlTree;

// Deep and wide enough for many pieces and for storage of many pages of elements and attributes.
void FillLargeTree(XmlTree& tree)
{
    tree.SetDeclaration(true);
    const auto root = tree.CreateRoot(tree.InternName(u"w", u"document"), tree.InternNamespace(u"urn:w"));
    const auto p = tree.InternName(u"w", u"p");
    const auto t = tree.InternName(u"w", u"t");
    const auto val = tree.InternName(u"w", u"val");
    const auto ns = tree.NamespaceOf(root);
    for (int i = 0; i < 20000; ++i) {
        const auto paragraph = tree.AddChild(root, p, ns);
        tree.SetAttribute(paragraph, val, i);
        tree.SetAttribute(paragraph, tree.InternName(u"id"), u"x&y");
        const auto text = tree.AddChild(paragraph, t, ns);
        tree.SetText(text, u"text \u00E9 <" + std::u16string(static_cast<std::size_t>(i % 50), u'a'));
    }
    tree.Attach(root);
}

struct Collected
{
    std::vector<std::uint8_t> bytes;
    int pieces = 0;
    int refuseAt = -1; // the piece that is refused, counting from 0
};

bool Collect(void* context, std::span<const std::uint8_t> piece)
{
    auto& collected = *static_cast<Collected*>(context);
    if (collected.pieces++ == collected.refuseAt)
        return false;
    collected.bytes.insert(collected.bytes.end(), piece.begin(), piece.end());
    return true;
}

TEST(XmlTreeSink, PiecesMakeTheWholeAndARefusalEndsTheWriting)
{
    XmlTree tree;
    FillLargeTree(tree);
    const std::vector<std::uint8_t> whole = tree.Serialize();

    Collected collected;
    EXPECT_TRUE(tree.Serialize(Collect, &collected));
    EXPECT_EQ(collected.bytes, whole);
    EXPECT_GT(collected.pieces, 4) << "a large part comes in several pieces";

    Collected refused;
    refused.refuseAt = 1;
    EXPECT_FALSE(tree.Serialize(Collect, &refused));
    EXPECT_EQ(refused.pieces, 2) << "nothing is made after the refused piece";

    // A tree whose root is not attached gives the declaration alone, in one piece.
    XmlTree open;
    open.SetDeclaration(true);
    open.CreateRoot(open.InternName(u"x"), XmlTree::kNoNamespace);
    Collected declaration;
    EXPECT_TRUE(open.Serialize(Collect, &declaration));
    EXPECT_EQ(declaration.bytes, open.Serialize());
    EXPECT_EQ(declaration.pieces, 1);
}

} // namespace
