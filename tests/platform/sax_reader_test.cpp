/*
 * Drives the streaming XML reader over small and multi-megabyte documents and compares the events
 * it hands to a handler with expected lists. A recorder turns events into lines of text, so one
 * vector comparison checks order, names, namespaces and values together. Documents go in whole, in
 * small pieces from an input, or through a recording that is replayed, and the routes have to
 * agree on events, status and in-scope bindings. Bindings are asked of the reader from inside a
 * start event, so a handler that wants them needs a pointer to the very reader that is delivering
 * to it.
 */
#include "platform/xml/sax_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

using platform::SaxAttributes;
using platform::SaxName;
using platform::SaxReader;
using platform::SaxResult;
using platform::SaxStatus;

namespace {

std::string Narrow(std::u16string_view text)
{
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// A view without a copy: the text has to live until the call that reads it returns. A temporary
// such as xml + "</r>" lasts to the end of the full expression, which covers a Parse call written
// around it.
std::span<const std::uint8_t> Bytes(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Records every event as a line of text.
class Recorder : public platform::SaxHandler
{
public:
    // The reader is not owned and has to outlive the recorder's use. Without one, scopes stays
    // empty while events are recorded as usual.
    explicit Recorder(const SaxReader* reader = nullptr) : reader_(reader) {}

    std::vector<std::string> events;
    std::u16string lastText;
    // Start indexes count up from 0, so the default of -1 matches none and the recorder lets the
    // document run to its end.
    int stopAtStart = -1;  // return false from this start (0-based)
    int throwAtStart = -1; // raise from this start
    int starts = 0;
    std::vector<std::string> scopes; // in-scope bindings at each start

    void StartDocument() override { events.push_back("begin"); }
    void EndDocument() override { events.push_back("end"); }

    // A start becomes "<qualified {uri}local" followed by " qualified[uri|local]=value" for each
    // attribute. For example w:b="2" with w bound to urn:w gives " w:b[urn:w|b]=2", and an element
    // without a namespace gives "<r {}r".
    bool StartElement(const SaxName& name, const SaxAttributes& attributes) override
    {
        std::string line = "<" + Narrow(name.qualified) + " {" + Narrow(name.uri) + "}" + Narrow(name.local);
        for (const auto& a : attributes.All())
            line += " " + Narrow(a.name.qualified) + "[" + Narrow(a.name.uri) + "|" + Narrow(a.name.local) +
                    "]=" + Narrow(a.value);
        // The line is stored before the stop and throw checks below, so the start that ends a run
        // is still the last entry in events.
        events.push_back(line);
        if (reader_ != nullptr) {
            std::string scope;
            // The default namespace has an empty prefix and so shows as "=urn:d;". Bindings are
            // joined in the order the reader lists them, which makes that order part of what the
            // tests compare.
            for (const auto& binding : reader_->InScopeNamespaces())
                scope += Narrow(binding.prefix) + "=" + Narrow(binding.uri) + ";";
            scopes.push_back(scope);
        }
        const int index = starts++;
        if (index == throwAtStart)
            throw std::runtime_error("from a handler");
        return index != stopAtStart;
    }

    bool EndElement(const SaxName& name) override
    {
        events.push_back(">" + Narrow(name.qualified));
        return true;
    }

    bool Characters(std::u16string_view text) override
    {
        // Overwritten by each text event, so it holds the most recent one.
        lastText = text;
        events.push_back("'" + Narrow(text) + "'");
        return true;
    }

private:
    const SaxReader* reader_ = nullptr;
};

} // namespace

TEST(SaxReader, ReportsResolvedNamesWithDeclarationsFirst)
{
    SaxReader reader;
    Recorder recorder(&reader);
    const SaxResult result = reader.Parse(Bytes(R"(<w:document xmlns:w="urn:w" xmlns="urn:d" a="1" w:b="2">)"
                                                R"(<plain xmlns:x="urn:x"><x:leaf/></plain></w:document>)"),
                                          recorder);
    ASSERT_EQ(result.status, SaxStatus::Complete);
    // Declarations arrive as attributes with neither URI nor local name, hence "xmlns:w[|]". The
    // plain attribute a has no namespace although a default one is in scope, because a default
    // namespace applies to elements and not to attributes.
    const std::vector<std::string> expected = {
        "begin",
        "<w:document {urn:w}document xmlns:w[|]=urn:w xmlns[|]=urn:d a[|a]=1 w:b[urn:w|b]=2",
        "<plain {urn:d}plain xmlns:x[|]=urn:x",
        "<x:leaf {urn:x}leaf",
        ">x:leaf",
        ">plain",
        ">w:document",
        "end",
    };
    EXPECT_EQ(recorder.events, expected);
    // One entry for each start, outer bindings before inner ones. The leaf declares nothing and
    // therefore sees exactly what its parent sees.
    const std::vector<std::string> scopes = {"w=urn:w;=urn:d;", "w=urn:w;=urn:d;x=urn:x;",
                                             "w=urn:w;=urn:d;x=urn:x;"};
    EXPECT_EQ(recorder.scopes, scopes);
}

TEST(SaxReader, DeliversAdjacentCharacterDataAtOnceAsUtf16)
{
    SaxReader reader;
    Recorder recorder;
    // Two-, three- and four-byte UTF-8, a reference, a character reference, CDATA and a line end.
    const std::string xml = "<t>a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80&amp;&#x41;<![CDATA[<x>]]>\r\nz</t>";
    ASSERT_EQ(reader.Parse(Bytes(xml), recorder).status, SaxStatus::Complete);
    // The line end \r\n has become a single \n, as XML requires, and the markup inside the CDATA
    // section is plain text. A reader that split the text at a reference or at the CDATA border
    // would leave just the last part here.
    EXPECT_EQ(recorder.lastText, u"a\u00E9\u20AC\U0001F600&A<x>\nz");
    EXPECT_EQ(recorder.events.size(), 5u); // begin, start, one text, end, end of document
}

TEST(SaxReader, ReadsUtf16WithByteOrderMark)
{
    const std::u16string text = u"\uFEFF<a b=\"\u00E9\"/>";
    std::vector<std::uint8_t> bytes;
    // Low byte first, so U+FEFF becomes FF FE, the byte order mark of little-endian UTF-16.
    for (char16_t c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    SaxReader reader;
    Recorder recorder;
    ASSERT_EQ(reader.Parse(bytes, recorder).status, SaxStatus::Complete);
    // Index 0 is "begin". The mark itself produces no event, and the '?' is U+00E9 after Narrow.
    EXPECT_EQ(recorder.events[1], "<a {}a b[|b]=?");
}

TEST(SaxReader, RefusesDocumentTypesAndBadXmlWithoutFurtherEvents)
{
    struct Case
    {
        const char* what;
        std::string xml;
        std::uint64_t line;
    };
    const Case cases[] = {
        {"internal subset with entities",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY a \"aaaaaaaa\"><!ENTITY b "
         "\"&a;&a;&a;&a;\">]>\n<r>&b;</r>",
         2},
        {"external entity", "<!DOCTYPE r SYSTEM \"file:///etc/passwd\"><r/>", 1},
        {"undeclared entity", "<r>\n<a>&ent;</a></r>", 2},
        {"unclosed element", "<r><a></r>", 1},
        {"unbound prefix", "<r><q:a/></r>", 1},
        {"empty document", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaxReader reader;
        Recorder recorder;
        const SaxResult result = reader.Parse(Bytes(c.xml), recorder);
        EXPECT_EQ(result.status, SaxStatus::XmlError);
        EXPECT_EQ(result.line, c.line);
        EXPECT_NE(std::string(result.message), "");
        // back() needs at least one event, so this relies on "begin" being delivered even for the
        // empty document.
        EXPECT_NE(recorder.events.back(), "end");
        // Entity a is eight letters and b is four times a, so an expansion would put 32 of them in
        // a text event.
        for (const std::string& event : recorder.events)
            EXPECT_EQ(event.find("aaaa"), std::string::npos) << "an entity was expanded";
    }
}

TEST(SaxReader, DeliversTheTextReadBeforeAnXmlError)
{
    SaxReader reader;
    Recorder recorder;
    EXPECT_EQ(reader.Parse(Bytes("<r><t>kept</t><t>cut"), recorder).status, SaxStatus::XmlError);
    // The open elements get no end events and the document no "end": a handler cannot count on
    // starts and ends being balanced once the status is XmlError.
    const std::vector<std::string> expected = {"begin", "<r {}r", "<t {}t", "'kept'",
                                               ">t",    "<t {}t", "'cut'"};
    EXPECT_EQ(recorder.events, expected);
}

// The parser is handed a long document in pieces: nothing of what it reports may depend on
// where a piece ends, neither text, names and characters cut in two nor the place of an error.
TEST(SaxReader, ReadsALongDocumentAsOneWhateverPiecesItGoesIn)
{
    std::string xml = "<r>";
    std::string expected;
    while (xml.size() < (std::size_t{3} << 20)) {
        // One round adds 1037 bytes: 1007 for the t element with its three-byte character, and 30
        // for the empty element. The number is odd, so pieces of any power-of-two size end at
        // shifting places within text, names and characters.
        xml += "<t>\xE2\x82\xAC" + std::string(997, 'x') + "</t><element-name-of-some-length/>";
        // One '?' for the euro sign, 997 letters and a ';' make 999 characters a round, the number
        // that the count of names is divided out from below.
        expected += "?" + std::string(997, 'x') + ";";
    }
    SaxReader reader;
    Recorder recorder;
    ASSERT_EQ(reader.Parse(Bytes(xml + "</r>"), recorder).status, SaxStatus::Complete);
    std::string texts;
    std::size_t names = 0;
    for (const std::string& event : recorder.events) {
        // Strips the quotes and closes each event with ';'. A text delivered in two parts would
        // leave an extra ';' and differ from expected.
        if (event.front() == '\'')
            texts += event.substr(1, event.size() - 2) + ";";
        if (event == "<element-name-of-some-length {}element-name-of-some-length")
            ++names;
    }
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(names, expected.size() / 999);

    // The same recorder goes in again and its events pile up behind the first run's, which does no
    // harm because only the result is looked at from here on.
    const SaxResult result = reader.Parse(Bytes(xml + "<a></b>"), recorder);
    EXPECT_EQ(result.status, SaxStatus::XmlError);
    EXPECT_EQ(result.line, 1u);
    // "<a>" takes three bytes and "</" two, so the name starts five bytes past the end of xml. The
    // document has no line break, which is why the line is still 1.
    EXPECT_EQ(result.byteOffset, xml.size() + 5); // the name of "</b>"
}

TEST(SaxReader, RefusesNamesAndDeclarationsThatTheNamespaceRulesForbid)
{
    // Two declarations, a:n0 to a:n11 and then b:n7 make 15 attributes. All qualified names
    // differ, but a and b stand for the same URI, so n7 of urn:s appears twice once prefixes are
    // resolved.
    std::string sameNameTwice = "<e xmlns:a=\"urn:s\" xmlns:b=\"urn:s\"";
    for (int i = 0; i < 12; ++i)
        sameNameTwice += " a:n" + std::to_string(i) + "=\"1\"";
    sameNameTwice += " b:n7=\"2\"/>";
    struct Case
    {
        const char* what;
        std::string element;
    };
    // Most of these are well-formed under plain XML 1.0 and break only the namespace rules. "a:1",
    // for instance, is a legal XML name because a digit may follow the first character, but the
    // part after the colon has to be a name by itself.
    const Case cases[] = {
        {"two colons", "<a:b:c xmlns:a=\"urn:a\"/>"},
        {"no prefix before the colon", "<:c/>"},
        {"no local name", "<e a:=\"1\"/>"},
        {"a local name that begins with a digit", "<a:1 xmlns:a=\"urn:a\"/>"},
        {"a local name that begins with a middle dot", "<a:\xC2\xB7x xmlns:a=\"urn:a\"/>"},
        {"a colon in a processing instruction", "<?a:b data?>"},
        {"an unbound element prefix", "<q:e/>"},
        {"an unbound attribute prefix", "<e xmlns:a=\"urn:a\" q:x=\"1\"/>"},
        {"xmlns declared", "<e xmlns:xmlns=\"urn:a\"/>"},
        {"a prefix undeclared", "<e xmlns:a=\"\"/>"},
        {"xml bound elsewhere", "<e xmlns:xml=\"urn:a\"/>"},
        {"the xml namespace for another prefix", "<e xmlns:a=\"http://www.w3.org/XML/1998/namespace\"/>"},
        {"the xmlns namespace as the default", "<e xmlns=\"http://www.w3.org/2000/xmlns/\"/>"},
        {"one name of one namespace twice", "<e xmlns:a=\"urn:s\" xmlns:b=\"urn:s\" a:x=\"1\" b:x=\"2\"/>"},
        {"the same among many attributes", sameNameTwice},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaxReader reader;
        Recorder recorder;
        // The text in front shows where the refusal falls: "kept" is delivered, the offending
        // element or instruction gives no event, and nothing follows.
        const SaxResult result = reader.Parse(Bytes("<r>kept" + c.element + "</r>"), recorder);
        EXPECT_EQ(result.status, SaxStatus::XmlError);
        EXPECT_NE(std::string(result.message), "");
        const std::vector<std::string> expected = {"begin", "<r {}r", "'kept'"};
        EXPECT_EQ(recorder.events, expected);
    }
}

TEST(SaxReader, ResolvesWhatTheNamespaceRulesAllow)
{
    SaxReader reader;
    Recorder recorder;
    const std::string xml =
        "<?pi data?><r xmlns=\"urn:d\" xmlns:a=\"urn:a\" xmlns:b=\"urn:b\" a:x=\"1\" b:x=\"2\" "
        "x=\"3\" xml:lang=\"en\"><a:\xC3\xA9/><e xmlns=\"\"><xml:f/></e><d/></r>";
    ASSERT_EQ(reader.Parse(Bytes(xml), recorder).status, SaxStatus::Complete);
    // The processing instruction leaves no event. The attributes a:x, b:x and x may stand together
    // because they resolve to three different names. xmlns="" takes the default away inside e
    // only, so d is in urn:d again, and the xml prefix works without being declared.
    const std::vector<std::string> expected = {
        "begin",
        "<r {urn:d}r xmlns[|]=urn:d xmlns:a[|]=urn:a xmlns:b[|]=urn:b a:x[urn:a|x]=1 b:x[urn:b|x]=2 x[|x]=3 "
        "xml:lang[http://www.w3.org/XML/1998/namespace|lang]=en",
        "<a:? {urn:a}?",
        ">a:?",
        "<e {}e xmlns[|]=",
        "<xml:f {http://www.w3.org/XML/1998/namespace}f",
        ">xml:f",
        ">e",
        "<d {urn:d}d",
        ">d",
        ">r",
        "end",
    };
    EXPECT_EQ(recorder.events, expected);
}

// A recording of a long document is held in many pieces: what it delivers, as often as it is
// replayed and on the last replay that frees it as it goes, is what the parse delivered.
TEST(SaxReader, ARecordingOfALongDocumentDeliversItWhole)
{
    std::string xml = "<r xmlns:p=\"urn:p\">";
    for (int i = 0; xml.size() < (std::size_t{5} << 20); ++i) {
        // Lengths change from element to element so that borders between pieces fall in different
        // places. For i = 700 the attribute is "700" plus 100 letters and the text has 700.
        xml += "<p:e p:a=\"" + std::to_string(i) + std::string(static_cast<std::size_t>(i % 300), 'v') +
               "\" b=\"&#xE9;\">" + std::string(static_cast<std::size_t>(i % 1500), 't') + "</p:e>";
        if (i == 700) // character data longer than a piece of the recording
            xml += "<big>" + std::string(std::size_t{3} << 20, 'b') + "</big>";
    }
    xml += "</r>";
    SaxReader reader;
    Recorder parsed(&reader);
    ASSERT_EQ(reader.Parse(Bytes(xml), parsed).status, SaxStatus::Complete);

    platform::SaxRecording recording;
    Recorder live(&reader);
    ASSERT_EQ(reader.RecordAndParse(Bytes(xml), recording, live).status, SaxStatus::Complete);
    EXPECT_EQ(live.events, parsed.events);
    // This replay must leave the recording intact, because the next one reads it again.
    Recorder again(&reader);
    EXPECT_EQ(reader.Replay(recording, again).status, SaxStatus::Complete);
    EXPECT_EQ(again.events, parsed.events);
    EXPECT_EQ(again.scopes, parsed.scopes);
    Recorder last(&reader);
    EXPECT_EQ(reader.ReplayAndForget(recording, last).status, SaxStatus::Complete);
    EXPECT_EQ(last.events, parsed.events);
    EXPECT_EQ(last.scopes, parsed.scopes);
    EXPECT_TRUE(recording.Empty());

    // A last replay that its handler stops leaves nothing either.
    ASSERT_EQ(reader.Record(Bytes(xml), recording).status, SaxStatus::Complete);
    // The recording emptied above has been filled again by Record, so one object can serve several
    // documents in turn.
    Recorder stopping;
    stopping.stopAtStart = 1500;
    EXPECT_EQ(reader.ReplayAndForget(recording, stopping).status, SaxStatus::Stopped);
    // The stopped run has to be a leading part of the full one, with the refused start as its last
    // event.
    EXPECT_EQ(
        std::vector<std::string>(parsed.events.begin(),
                                 parsed.events.begin() + static_cast<std::ptrdiff_t>(stopping.events.size())),
        stopping.events);
    EXPECT_TRUE(recording.Empty());
    EXPECT_EQ(recording.MemorySize(), 0u);
}

TEST(SaxReader, StopsWhenAHandlerAsksAndIsReusable)
{
    SaxReader reader;
    Recorder stopping;
    stopping.stopAtStart = 1;
    EXPECT_EQ(reader.Parse(Bytes("<r><a/><b/></r>"), stopping).status, SaxStatus::Stopped);
    // Start 1 is <a/>. Once it is refused not even its own end arrives, nor an end for r or for
    // the document.
    const std::vector<std::string> expected = {"begin", "<r {}r", "<a {}a"};
    EXPECT_EQ(stopping.events, expected);

    // The next document starts with nothing left of the first one: no stale bindings.
    Recorder second(&reader);
    ASSERT_EQ(reader.Parse(Bytes("<x:r xmlns:x=\"urn:x\"/>"), second).status, SaxStatus::Complete);
    Recorder third(&reader);
    ASSERT_EQ(reader.Parse(Bytes("<r/>"), third).status, SaxStatus::Complete);
    // One start with nothing in scope gives one empty string. A binding left from the second
    // document would show as "x=urn:x;".
    EXPECT_EQ(third.scopes, std::vector<std::string>{""});
}

TEST(SaxReader, RaisesAHandlersExceptionAfterTheParserHasReturned)
{
    SaxReader reader;
    Recorder raising;
    raising.throwAtStart = 1;
    // The exception has to reach the caller with its type kept, and the parse of "<r/>" below
    // shows that the reader is still usable after it.
    EXPECT_THROW(reader.Parse(Bytes("<r><a/><b/></r>"), raising), std::runtime_error);
    EXPECT_EQ(raising.events.back(), "<a {}a"); // nothing after the exception
    Recorder next;
    EXPECT_EQ(reader.Parse(Bytes("<r/>"), next).status, SaxStatus::Complete);
}

TEST(SaxReader, AReboundPrefixResolvesToTheBindingInScope)
{
    // URIs of one length, so that only the binding in scope tells them apart.
    SaxReader reader;
    Recorder recorder(&reader);
    const SaxResult result = reader.Parse(
        Bytes(R"(<a:r xmlns:a="urn:1"><a:x xmlns:a="urn:2"><a:y/></a:x><a:z/></a:r>)"), recorder);
    ASSERT_EQ(result.status, SaxStatus::Complete);
    // a:y inherits the inner urn:2. When a:x ends the outer binding counts again, so a:z is in
    // urn:1 although its prefix is spelled the same.
    const std::vector<std::string> expected = {
        "begin",
        "<a:r {urn:1}r xmlns:a[|]=urn:1",
        "<a:x {urn:2}x xmlns:a[|]=urn:2",
        "<a:y {urn:2}y",
        ">a:y",
        ">a:x",
        "<a:z {urn:1}z",
        ">a:z",
        ">a:r",
        "end",
    };
    EXPECT_EQ(recorder.events, expected);
}

TEST(SaxReader, AReplayDeliversWhatTheParseDelivered)
{
    const std::string cases[] = {
        R"(<w:document xmlns:w="urn:w" xmlns="urn:d" a="1" w:b="2">)"
        R"(<plain xmlns:x="urn:x"><x:leaf x:v="&lt;&#xE9;"/></plain>text<w:t xml:space="preserve"> a </w:t></w:document>)",
        R"(<a:r xmlns:a="urn:1"><a:x xmlns:a="urn:2"><a:y/></a:x><a:z/><q xmlns=""/></a:r>)",
        "<r><t>kept</t><t>cut",                       // an XML error after character data
        "<!DOCTYPE r [<!ENTITY a \"x\">]><r>&a;</r>", // refused
        "<r>one<![CDATA[two]]>&amp;three\r\n</r>",
        "",
    };
    for (const std::string& xml : cases) {
        SCOPED_TRACE(xml);
        SaxReader reader;
        Recorder parsed(&reader);
        const SaxResult direct = reader.Parse(Bytes(xml), parsed);

        platform::SaxRecording recording;
        const SaxResult recorded = reader.Record(Bytes(xml), recording);
        EXPECT_EQ(recorded.status, direct.status);
        EXPECT_EQ(recording.Result().byteOffset, direct.byteOffset);

        // Recorded while it is delivered: the same events live, and the same recording.
        platform::SaxRecording live;
        Recorder delivered(&reader);
        const SaxResult both = reader.RecordAndParse(Bytes(xml), live, delivered);
        EXPECT_EQ(both.status, direct.status);
        EXPECT_EQ(delivered.events, parsed.events);
        EXPECT_EQ(delivered.scopes, parsed.scopes);
        // Passes 0 and 1 replay the recording made without a handler, passes 2 and 3 the one made
        // while delivering. Going through each twice shows that Replay does not use it up.
        for (int pass = 0; pass < 4; ++pass) {
            Recorder replayed(&reader);
            const SaxResult again = reader.Replay(pass < 2 ? recording : live, replayed);
            EXPECT_EQ(again.status, direct.status);
            // An error is part of what is recorded: status, place and message come back from a
            // replay although no XML is read again.
            EXPECT_EQ(again.line, direct.line);
            EXPECT_EQ(again.column, direct.column);
            EXPECT_EQ(std::string(again.message), std::string(direct.message));
            EXPECT_EQ(replayed.events, parsed.events);
            EXPECT_EQ(replayed.scopes, parsed.scopes);
        }
    }
}

// Hands a document out a few bytes at a time, the sizes changing from piece to piece; it can
// also raise once it has given some bytes.
class Trickle : public platform::SaxInput
{
public:
    // The default limit is a count that given_ cannot reach with a real text, so such an input
    // never raises.
    explicit Trickle(std::string_view text, std::size_t raiseAfter = SIZE_MAX)
        : text_(text), raiseAfter_(raiseAfter)
    {
    }
    std::size_t Read(std::uint8_t* into, std::size_t room) override
    {
        if (given_ >= raiseAfter_)
            throw std::runtime_error("input");
        // With enough room the sizes run 1, 2, 4, 3 and then repeat, as given_ goes 0, 1, 3, 7,
        // 10. At the end of the text the middle term is 0, and a count of 0 tells the reader that
        // the input is finished.
        const std::size_t count = std::min({room, text_.size() - given_, 1 + given_ % 5});
        std::copy_n(text_.data() + given_, count, into);
        given_ += count;
        return count;
    }

private:
    // Not owned: the string handed to the constructor has to outlive the input.
    std::string_view text_;
    std::size_t raiseAfter_;
    std::size_t given_ = 0;
};

// Whatever pieces an input gives, the events and the ending are those of the whole document.
TEST(SaxReader, ReadsAnInputInWhateverPiecesItGives)
{
    const std::string cases[] = {
        R"(<w:document xmlns:w="urn:w" a="1"><w:t xml:space="preserve"> a &#xE9; </w:t></w:document>)",
        "<r><t>kept</t><t>cut", // an XML error at the end
        "<r><t>kept</t></x>",   // an XML error within
        "<!DOCTYPE r [<!ENTITY a \"x\">]><r>&a;</r>",
        "",
    };
    for (const std::string& xml : cases) {
        SCOPED_TRACE(xml);
        SaxReader reader;
        Recorder whole(&reader);
        const SaxResult direct = reader.Parse(Bytes(xml), whole);

        Trickle parsedInput(xml);
        Recorder parsed(&reader);
        const SaxResult result = reader.Parse(parsedInput, parsed);
        EXPECT_EQ(parsed.events, whole.events);
        EXPECT_EQ(parsed.scopes, whole.scopes);
        EXPECT_EQ(result.status, direct.status) << result.message;
        EXPECT_EQ(result.line, direct.line);
        EXPECT_EQ(result.column, direct.column);
        EXPECT_EQ(result.byteOffset, direct.byteOffset);

        // An input cannot be rewound, since given_ only grows, so the second parse needs a new
        // one.
        Trickle recordedInput(xml);
        platform::SaxRecording recording;
        Recorder delivered(&reader);
        EXPECT_EQ(reader.RecordAndParse(recordedInput, recording, delivered).byteOffset, direct.byteOffset);
        EXPECT_EQ(delivered.events, whole.events);
        Recorder replayed(&reader);
        EXPECT_EQ(reader.Replay(recording, replayed).status, direct.status);
        EXPECT_EQ(replayed.events, whole.events);
    }

    // What the input raises comes out of the parse, and the reader reads the next document.
    SaxReader reader;
    Recorder recorder;
    // With room for them, reads of 1, 2 and 4 bytes hand out "<r><a/>". given_ is then 7, past the
    // limit of 6, and the fourth read raises in the middle of the document.
    Trickle failing("<r><a/><b/></r>", 6);
    EXPECT_THROW(reader.Parse(failing, recorder), std::runtime_error);
    Recorder next;
    EXPECT_EQ(reader.Parse(Bytes("<r/>"), next).status, SaxStatus::Complete);
    EXPECT_EQ(next.events, (std::vector<std::string>{"begin", "<r {}r", ">r", "end"}));
}

TEST(SaxReader, ARecordingMadeWhileDeliveringEndsWhereTheHandlerStops)
{
    SaxReader reader;
    Recorder stopping;
    stopping.stopAtStart = 1;
    platform::SaxRecording recording;
    EXPECT_EQ(reader.RecordAndParse(Bytes("<r><a/><b/><c/></r>"), recording, stopping).status,
              SaxStatus::Stopped);
    EXPECT_EQ(recording.Result().status, SaxStatus::Stopped);
    // r and a: the start that the handler refused is counted and kept in the recording.
    EXPECT_EQ(recording.ElementCount(), 2u);
    Recorder replayed;
    reader.Replay(recording, replayed);
    // This recorder never asks to stop, so equal events mean that the recording itself ends at
    // <a/>, without an end event for it.
    EXPECT_EQ(replayed.events, stopping.events);
}

TEST(SaxReader, AReplayStopsWhereItsHandlerAsksAndNumbersNamesAsTheParseDid)
{
    const std::string xml = R"(<w:r xmlns:w="urn:w"><w:a w:v="1"/><w:b/><w:a/></w:r>)";
    SaxReader reader;
    platform::SaxRecording recording;
    ASSERT_EQ(reader.Record(Bytes(xml), recording).status, SaxStatus::Complete);

    Recorder stopping;
    // Starts count from 0 over the whole document: w:r, w:a, w:b. The replay ends at w:b, after
    // w:a has been closed.
    stopping.stopAtStart = 2;
    EXPECT_EQ(reader.Replay(recording, stopping).status, SaxStatus::Stopped);
    const std::vector<std::string> expected = {"begin", "<w:r {urn:w}r xmlns:w[|]=urn:w",
                                               "<w:a {urn:w}a w:v[urn:w|v]=1", ">w:a", "<w:b {urn:w}b"};
    EXPECT_EQ(stopping.events, expected);

    // The same name has the same number in a parse and in every replay; the attribute w:v is a
    // name of its own.
    struct Numbers : platform::SaxHandler
    {
        std::vector<std::uint32_t> ids;
        bool StartElement(const SaxName& name, const SaxAttributes& attributes) override
        {
            ids.push_back(name.nameId);
            for (const auto& a : attributes.All())
                ids.push_back(a.name.nameId);
            return true;
        }
        bool EndElement(const SaxName& name) override
        {
            ids.push_back(name.nameId);
            return true;
        }
        bool Characters(std::u16string_view) override { return true; }
    };
    Numbers parsed;
    Numbers replayed;
    reader.Parse(Bytes(xml), parsed);
    reader.Replay(recording, replayed);
    constexpr std::uint32_t kDecl = SaxName::kNoSaxName;
    // Numbers go out in order of first appearance: w:r 0, w:a 1, w:v 2, w:b 3. The declaration
    // gets kNoSaxName and uses up no number, ends repeat the number of their start, and the second
    // w:a is 1 again.
    const std::vector<std::uint32_t> ids = {0, kDecl, 1, 2, 1, 3, 3, 1, 1, 0};
    EXPECT_EQ(parsed.ids, ids);
    EXPECT_EQ(replayed.ids, ids);
}

TEST(SaxReader, CharacterDataThatNoHandlerWantsIsPassedOver)
{
    struct Choosy : Recorder
    {
        // True only between the start of a t and the next start or end, so the line breaks and
        // blanks between elements are turned down as well as the text of u.
        bool wanting = false;
        bool WantsCharacters() const override { return wanting; }
        bool StartElement(const SaxName& name, const SaxAttributes& attributes) override
        {
            wanting = name.local == u"t";
            return Recorder::StartElement(name, attributes);
        }
        bool EndElement(const SaxName& name) override
        {
            wanting = false;
            return Recorder::EndElement(name);
        }
    };
    const std::string xml = "<r>\n  <t>kept</t>\n  <u>dropped</u>\n</r>";
    SaxReader reader;
    platform::SaxRecording recording;
    // No handler takes part in Record, so the choice is made when the replay asks WantsCharacters,
    // and it has to give the same events as a parse that asks directly.
    reader.Record(Bytes(xml), recording);
    Choosy parsed;
    Choosy replayed;
    reader.Parse(Bytes(xml), parsed);
    reader.Replay(recording, replayed);
    const std::vector<std::string> expected = {"begin",  "<r {}r", "<t {}t", "'kept'", ">t",
                                               "<u {}u", ">u",     ">r",     "end"};
    EXPECT_EQ(parsed.events, expected);
    EXPECT_EQ(replayed.events, expected);
}

TEST(SaxReader, FindsTheBindingInScopeAfterDocumentsOfManyDeclarations)
{
    // A document that declares more prefixes than the reader keeps its parser for, stopped
    // while they are all in scope, is followed by documents that must see none of them.
    std::string many = "<r";
    for (int i = 0; i < 600; ++i)
        many += " xmlns:p" + std::to_string(i) + "=\"urn:" + std::to_string(i) + "\"";
    many += "><a/><b/></r>";
    SaxReader reader;
    struct Looking : platform::SaxHandler
    {
        const SaxReader* reader = nullptr;
        std::vector<std::string> found; // at each start: p7's URI and the non-ASCII prefix's, or -
        bool stopAtSecond = false;
        int starts = 0;
        bool StartElement(const SaxName&, const SaxAttributes&) override
        {
            std::string line;
            for (const std::u16string_view prefix :
                 {std::u16string_view(u"p7"), std::u16string_view(u"\u00FC")}) {
                std::u16string_view uri;
                // "-" stands for a prefix that is not bound, which keeps it apart from one bound
                // to an empty URI.
                line += (reader->FindNamespace(prefix, uri) ? Narrow(uri) : "-") + ";";
            }
            found.push_back(line);
            // starts moves only while stopAtSecond is set, because && skips the increment
            // otherwise. The second start is <a/>, when r and its 600 declarations are still open.
            return !(stopAtSecond && ++starts == 2);
        }
        bool EndElement(const SaxName&) override { return true; }
        bool Characters(std::u16string_view) override { return true; }
    };
    Looking first;
    first.reader = &reader;
    first.stopAtSecond = true;
    EXPECT_EQ(reader.Parse(Bytes(many), first).status, SaxStatus::Stopped);
    EXPECT_EQ(first.found, (std::vector<std::string>{"urn:7;-;", "urn:7;-;"}));

    // The first round follows the stopped document, the second a complete one that bound both
    // prefixes itself, so leftovers of either kind would show.
    for (int round = 0; round < 2; ++round) {
        Looking next;
        next.reader = &reader;
        const SaxResult result = reader.Parse(
            Bytes("<x:r xmlns:x=\"urn:x\"><y xmlns:\xC3\xBC=\"urn:u\"/><p7:z xmlns:p7=\"urn:again\"/></x:r>"),
            next);
        ASSERT_EQ(result.status, SaxStatus::Complete);
        // At x:r neither prefix is bound. y binds the non-ASCII one, which is gone again at p7:z,
        // where p7 has its new URI and not urn:7.
        EXPECT_EQ(next.found, (std::vector<std::string>{"-;-;", "-;urn:u;", "urn:again;-;"}));
    }
}
