#include "import/cf_import.h"
#include "platform/xml/sax_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

std::span<const std::uint8_t> Bytes(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Hands the reader's events to the converter as a dispatcher would see them: every element wants
// its children, and the element named `capture` asks for its subtree to be copied.
class CaptureAt : public platform::SaxHandler
{
public:
    CaptureAt(CFImport& import, std::u16string_view capture, CapturedText* into)
        : import_(import), events_(import), capture_(capture), into_(into)
    {
    }
    void StartDocument() override { events_.StartDocument(); }
    void EndDocument() override { events_.EndDocument(); }
    bool StartElement(const platform::SaxName& name, const platform::SaxAttributes& attributes) override
    {
        if (name.local == capture_)
            import_.RequestCapture(into_);
        const bool goOn = events_.StartElement(name, attributes);
        // What a start handler that wants the children does; it runs at the element's depth.
        if (!import_.CaptureRunning())
            import_.PushChildHandler(&CFImport::OnRelationshipsRoot);
        return goOn;
    }
    bool EndElement(const platform::SaxName& name) override { return events_.EndElement(name); }
    bool Characters(std::u16string_view text) override { return events_.Characters(text); }

private:
    CFImport& import_;
    platform::SaxHandler& events_;
    std::u16string_view capture_;
    CapturedText* into_;
};

// A converter ready to dispatch one part whose root takes the content-types vocabulary.
class Dispatching
{
public:
    Dispatching() : import_(0, VK15_NO_FILE, nullptr, &version_, nullptr, 0)
    {
        ParseState& state = import_.Parsing();
        state.handlers.resize(20);
        state.elements.resize(20);
        state.reader = std::make_unique<platform::SaxReader>();
    }

    platform::SaxStatus Parse(std::string_view xml, std::u16string_view capture, CapturedText* into)
    {
        import_.PushHandler(&CFImport::OnRelationshipsRoot, nullptr);
        CaptureAt events(import_, capture, into);
        return import_.Parsing().reader->Parse(Bytes(xml), events).status;
    }
    CFImport& Import() { return import_; }

private:
    std::uint32_t version_ = 1500;
    CFImport import_;
};

constexpr std::string_view kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr std::string_view kV = "urn:schemas-microsoft-com:vml";

} // namespace

TEST(Capture, CopiesASubtreeThatParsesAgainAlone)
{
    // The captured element sits below declarations made between the root and itself, one of
    // which rebinds a prefix of the root and one of which is not ASCII. Its root declares every
    // namespace in scope there, as bound there (o too, which no name inside uses); its own
    // attributes are dropped, its descendants keep theirs.
    const std::string xml =
        "<root xmlns=\"urn:d\" xmlns:w=\"" + std::string(kW) + "\" xmlns:a=\"urn:old\"><mid xmlns:v=\"" +
        std::string(kV) +
        "\" xmlns:a=\"urn:a\" xmlns:\xC3\xBC=\"urn:u\">"
        "<w:txbxContent own=\"dropped\" xmlns:o=\"urn:o\">"
        "<w:p w:val=\"a&amp;b&lt;&quot;&#9;\" a:k=\"\"><w:t>1 &lt; 2 &amp; 3 &gt; 0&#13;</w:t></w:p>"
        "<v:i xmlns:y=\"urn:y\" y:z=\"\"/><\xC3\xBC:n/><plain/></w:txbxContent></mid><after/></root>";
    Dispatching dispatching;
    CapturedText captured;
    ASSERT_EQ(dispatching.Parse(xml, u"txbxContent", &captured), platform::SaxStatus::Complete);
    ASSERT_TRUE(captured.present);
    EXPECT_EQ(
        captured.xml,
        "<w:txbxContent xmlns=\"urn:d\" xmlns:a=\"urn:a\" xmlns:o=\"urn:o\" xmlns:v=\"" + std::string(kV) +
            "\" xmlns:w=\"" + std::string(kW) +
            "\" xmlns:\xC3\xBC=\"urn:u\">"
            "<w:p w:val=\"a&amp;b&lt;&quot;&#9;\" a:k=\"\"><w:t>1 &lt; 2 &amp; 3 &gt; 0&#13;</w:t></w:p>"
            "<v:i xmlns:y=\"urn:y\" y:z=\"\"></v:i><\xC3\xBC:n></\xC3\xBC:n><plain></plain></w:txbxContent>");

    struct Texts : platform::SaxHandler
    {
        std::u16string_view kWide = u"http://schemas.openxmlformats.org/wordprocessingml/2006/main";
        std::u16string text, value;
        bool StartElement(const platform::SaxName& name, const platform::SaxAttributes& attributes) override
        {
            if (name.local == u"p" && name.uri == kWide)
                value = attributes.At(0).value;
            return true;
        }
        bool EndElement(const platform::SaxName&) override { return true; }
        bool Characters(std::u16string_view t) override
        {
            text += t;
            return true;
        }
    } again;
    platform::SaxReader reader;
    ASSERT_EQ(reader.Parse(Bytes(captured.xml), again).status, platform::SaxStatus::Complete);
    EXPECT_EQ(again.text, u"1 < 2 & 3 > 0\r");
    EXPECT_EQ(again.value, u"a&b<\"\t");

    // The parse went on after the capture, counting the captured elements too.
    EXPECT_EQ(dispatching.Import().Parsing().elementCounter, 9u);
}

TEST(Capture, DeclaresOnlyWhatTheCopyUses)
{
    // Of the bindings in scope, the copy declares those that its names use and those that its
    // markup-compatibility attributes list (w14 by mc:Ignorable, wps by the Requires of a
    // choice), whichever element declared them; unused is left out. A prefix bound inside is
    // declared where it is, and one that is undeclared around the root needs nothing there.
    const std::string xml =
        "<root xmlns:w=\"" + std::string(kW) +
        "\" xmlns:unused=\"urn:unused\" xmlns:w14=\"urn:w14\" xmlns:wps=\"urn:wps\" xmlns:a=\"urn:a\""
        " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
        "<w:txbxContent><w:p mc:Ignorable=\"w14\"><mc:AlternateContent><mc:Choice Requires=\"wps\"/>"
        "</mc:AlternateContent><a:x xmlns:a=\"urn:inner\" xmlns:in=\"urn:in\" in:k=\"\"/></w:p>"
        "</w:txbxContent></root>";
    Dispatching dispatching;
    CapturedText captured;
    ASSERT_EQ(dispatching.Parse(xml, u"txbxContent", &captured), platform::SaxStatus::Complete);
    ASSERT_TRUE(captured.present);
    EXPECT_EQ(captured.xml,
              "<w:txbxContent xmlns:a=\"urn:a\" xmlns:mc=\"http://schemas.openxmlformats.org/"
              "markup-compatibility/2006\" xmlns:w=\"" +
                  std::string(kW) +
                  "\" xmlns:w14=\"urn:w14\" xmlns:wps=\"urn:wps\">"
                  "<w:p mc:Ignorable=\"w14\"><mc:AlternateContent><mc:Choice Requires=\"wps\">"
                  "</mc:Choice></mc:AlternateContent><a:x xmlns:a=\"urn:inner\" xmlns:in=\"urn:in\" "
                  "in:k=\"\"></a:x></w:p></w:txbxContent>");
}

TEST(Capture, LeavesNothingBehindWhenThePartEndsFirst)
{
    Dispatching dispatching;
    CapturedText captured;
    const std::string cut = "<root xmlns:w=\"" + std::string(kW) + "\"><w:txbxContent><w:p>text";
    EXPECT_EQ(dispatching.Parse(cut, u"txbxContent", &captured), platform::SaxStatus::XmlError);
    EXPECT_TRUE(dispatching.Import().CaptureRunning());
    EXPECT_FALSE(captured.present);
    // What follows is dispatched again, not copied into a capture of the part before.
    dispatching.Import().ResetAfterParse();
    EXPECT_FALSE(dispatching.Import().CaptureRunning());
    CapturedText none;
    const std::string whole = "<root><w/></root>";
    EXPECT_EQ(dispatching.Parse(whole, u"nothing", &none), platform::SaxStatus::Complete);
    EXPECT_FALSE(none.present);
    EXPECT_FALSE(dispatching.Import().CaptureRunning());
}

TEST(AttributeCursor, NamesAttributesByIdAndNamespace)
{
    using platform::SaxAttribute;
    const std::u16string_view w = u"http://schemas.openxmlformats.org/wordprocessingml/2006/main";
    const std::u16string_view mc = u"http://schemas.openxmlformats.org/markup-compatibility/2006";
    const SaxAttribute items[] = {
        {{u"", u"", u"xmlns:w"}, w},
        {{u"", u"", u"xmlns"}, u"urn:default"},
        {{u"", u"val", u"val"}, u"1"},
        {{w, u"val", u"w:val"}, u"2"},
        {{u"urn:other", u"val", u"o:val"}, u"3"},
        {{mc, u"Ignorable", u"mc:Ignorable"}, u"w14"},
        {{u"", u"notInTheVocabulary", u"notInTheVocabulary"}, u"4"},
    };
    const platform::SaxAttributes list(items);
    AttributeCursor cursor;
    cursor.Bind(NamespaceId::WordMain, &list);

    struct Expected
    {
        AttributeId id;
        NamespaceId ns;
        std::u16string_view value;
    };
    const Expected walk[] = {
        {kNoAttribute, NamespaceId::WordMain, u""},
        {kNoAttribute, NamespaceId::WordMain, u""},
        {AttributeId::val, NamespaceId::WordMain, u"1"},
        {AttributeId::val, NamespaceId::WordMain, u"2"},
        {AttributeId::val, kUnknownNamespace, u"3"},
        {kUnknownAttribute, NamespaceId::MarkupCompatibility, u""},
        {kUnknownAttribute, NamespaceId::WordMain, u""},
    };
    for (const Expected& e : walk) {
        ASSERT_TRUE(cursor.Next());
        EXPECT_EQ(cursor.attribute, e.id);
        EXPECT_EQ(cursor.ns, e.ns);
        EXPECT_EQ(cursor.value, e.value);
    }
    EXPECT_FALSE(cursor.Next());
    EXPECT_FALSE(cursor.Next());
    EXPECT_EQ(cursor.unknownUri, u"");

    // Declarations are named only by the walk that asks for them; the default one never.
    cursor.Reset();
    std::u16string_view qualified;
    ASSERT_TRUE(cursor.NextWithXmlns(qualified));
    EXPECT_EQ(qualified, u"xmlns:w");
    EXPECT_EQ(cursor.attribute, AttributeId::xmlns);
    EXPECT_EQ(cursor.value, w);
    ASSERT_TRUE(cursor.NextWithXmlns(qualified));
    EXPECT_EQ(cursor.attribute, kNoAttribute);
}
