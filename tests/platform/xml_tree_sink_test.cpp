// A large tree written to a sink piece by piece gives the bytes of the whole, and a sink that
// refuses a piece ends the writing.
#include "platform/xml/xml_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// A part written while it is built, its finished children handed over as the body grows, gives the
// bytes of the same tree written whole, and keeps no more elements than one child needs.
TEST(XmlTreeSink, AStreamedPartGivesTheBytesOfTheWholeInBoundedStorage)
{
    struct Built
    {
        std::vector<std::uint8_t> bytes;
        std::size_t mostElements = 0;
    };
    // `stream`: hand over the body's children before each new one.
    const auto build = [](bool stream, bool emptyBody) {
        XmlTree tree;
        Collected sink;
        tree.SetDeclaration(true);
        const auto ns = tree.InternNamespace(u"urn:w");
        const auto root = tree.CreateRoot(tree.InternName(u"w", u"document"), ns);
        tree.SetAttribute(root, tree.InternName(u"xmlns:o"), u"urn:o");
        const auto background = tree.AddChild(root, tree.InternName(u"w", u"background"), ns);
        tree.SetAttribute(background, tree.InternName(u"w", u"color"), u"FF0000");
        const auto body = tree.AddChild(root, tree.InternName(u"w", u"body"), ns);
        if (stream)
            tree.StartStream(Collect, &sink);
        Built built;
        const XmlTree::Node path[] = {root, body};
        for (int i = 0; i < (emptyBody ? 0 : 3000); ++i) {
            if (stream) {
                EXPECT_TRUE(tree.WriteFinished(path));
            }
            built.mostElements = std::max(built.mostElements, tree.ElementCount());
            const auto p = tree.AddChild(body, tree.InternName(u"w", u"p"), ns);
            tree.SetAttribute(p, tree.InternName(u"w", u"val"), i);
            // A child of a namespace of its own, one that is dropped and one closed early, whose
            // later child is therefore not written.
            const auto other = tree.AddChild(p, tree.InternName(u"x", u"e"), tree.InternNamespace(u"urn:x"));
            tree.SetText(other, u"a < b");
            tree.Drop(tree.AddChild(p, tree.InternName(u"w", u"gone"), ns));
            const auto early = tree.AddChild(p, tree.InternName(u"o", u"r"), tree.InternNamespace(u"urn:o"));
            tree.Attach(early);
            tree.AddChild(early, tree.InternName(u"w", u"late"), ns);
            if (i % 7 == 0)
                tree.Drop(tree.AddChild(body, tree.InternName(u"w", u"tbl"), ns));
        }
        if (stream) {
            EXPECT_TRUE(tree.WriteFinished(path));
        }
        if (!emptyBody)
            tree.AddChild(body, tree.InternName(u"w", u"sectPr"), ns);
        tree.Attach(root);
        if (stream) {
            EXPECT_TRUE(tree.Serialize(Collect, &sink));
            built.bytes = sink.bytes;
        } else {
            built.bytes = tree.Serialize();
        }
        return built;
    };
    const Built whole = build(false, false);
    const Built streamed = build(true, false);
    EXPECT_EQ(std::string(streamed.bytes.begin(), streamed.bytes.end()),
              std::string(whole.bytes.begin(), whole.bytes.end()));
    EXPECT_LT(streamed.mostElements, 20u) << "the storage of written children is used again";
    EXPECT_GT(whole.mostElements, 10000u);

    // A body that gets no content closes itself as it would unstreamed.
    EXPECT_EQ(build(true, true).bytes, build(false, true).bytes);
}

} // namespace
