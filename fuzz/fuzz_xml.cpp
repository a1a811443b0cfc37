// The SAX reader over arbitrary bytes. Every event's views are read through, elements must nest,
// and one reader parses each input three times: whole, stopped by the handler half-way, and whole
// again, which must repeat the first parse exactly; a recording of the input, replayed whole and
// stopped half-way, must deliver the same events as those parses.
#include "fuzz_docx.h"

#include "platform/xml/sax_reader.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace {

// A parse is reduced to these two numbers, so that runs can be compared without keeping their
// events.
struct Tally
{
    std::uint64_t events = 0;
    std::uint64_t checksum = 0;
};

class CheckingHandler : public platform::SaxHandler
{
public:
    // The handler keeps a reference to the reader and asks it for namespaces during events, so the
    // reader must outlive it. UINT64_MAX as stopAfter means in practice never to stop.
    CheckingHandler(const platform::SaxReader& reader, std::uint64_t stopAfter)
        : reader_(reader), stopAfter_(stopAfter)
    {
    }

    bool StartElement(const platform::SaxName& name, const platform::SaxAttributes& attributes) override
    {
        Touch(name);
        for (const platform::SaxAttribute& attribute : attributes.All()) {
            Touch(attribute.name);
            Touch(attribute.value);
        }
        // Stored as a string of its own, so the comparison at the end tag does not depend on the
        // view still being valid.
        open_.emplace_back(name.qualified);
        return Event();
    }

    bool EndElement(const platform::SaxName& name) override
    {
        Touch(name);
        if (open_.empty() || open_.back() != name.qualified)
            fuzz::Fail("an element ended that is not the open one");
        open_.pop_back();
        return Event();
    }

    bool Characters(std::u16string_view text) override
    {
        if (text.empty())
            fuzz::Fail("empty character data");
        Touch(text);
        return Event();
    }

    void EndDocument() override
    {
        if (!open_.empty())
            fuzz::Fail("the document ended inside an element");
    }

    const Tally& Result() const { return tally_; }

private:
    void Touch(std::u16string_view text)
    {
        // The sum depends on order and wraps at 64 bits: "ab" gives 97 * 31 + 98 = 3105, "ba"
        // gives 3135.
        for (char16_t c : text)
            tally_.checksum = tally_.checksum * 31 + c;
    }

    void Touch(const platform::SaxName& name)
    {
        Touch(name.uri);
        Touch(name.local);
        Touch(name.qualified);
        if (name.qualified.size() < name.local.size())
            fuzz::Fail("a local name longer than its qualified name");
    }

    bool Event()
    {
        // The bindings in scope count towards the checksum at each event, so a namespace left over
        // or lost changes the result even where no name uses it.
        for (const platform::SaxNamespace& binding : reader_.InScopeNamespaces()) {
            Touch(binding.prefix);
            Touch(binding.uri);
        }
        // With stopAfter 3 the first two events return true and the third returns false, so the
        // stopping event is itself counted.
        return ++tally_.events < stopAfter_;
    }

    const platform::SaxReader& reader_;
    std::uint64_t stopAfter_ = 0;
    Tally tally_;
    std::vector<std::u16string> open_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The reader lives on across inputs, which also tests what an earlier input leaves behind.
    static platform::SaxReader reader;
    const std::span<const std::uint8_t> input(data, size);

    CheckingHandler first(reader, UINT64_MAX);
    const platform::SaxResult whole = reader.Parse(input, first);
    if (whole.status == platform::SaxStatus::Stopped)
        fuzz::Fail("stopped without being asked");

    // For 10 events this stops at the 6th, for a single event at the 1st; the added 1 keeps the
    // limit above zero. The result is not needed, as the point is to leave the reader interrupted
    // before the next parse.
    CheckingHandler stopping(reader, first.Result().events / 2 + 1);
    reader.Parse(input, stopping);

    CheckingHandler again(reader, UINT64_MAX);
    const platform::SaxResult repeated = reader.Parse(input, again);
    if (repeated.status != whole.status || again.Result().events != first.Result().events ||
        again.Result().checksum != first.Result().checksum || repeated.byteOffset != whole.byteOffset)
        fuzz::Fail("a reused reader parsed the same input differently");

    platform::SaxRecording recording;
    // Recording takes no handler, so only its status can be compared here; the events are checked
    // through the replay.
    const platform::SaxResult recorded = reader.Record(input, recording);
    CheckingHandler replayed(reader, UINT64_MAX);
    const platform::SaxResult replay = reader.Replay(recording, replayed);
    if (recorded.status != whole.status || replay.status != whole.status ||
        replay.byteOffset != whole.byteOffset || replayed.Result().events != first.Result().events ||
        replayed.Result().checksum != first.Result().checksum)
        fuzz::Fail("a replay delivered other events than the parse");
    CheckingHandler stoppedReplay(reader, first.Result().events / 2 + 1);
    // Parses again with the same limit, because the earlier stopped parse kept no status to
    // compare with.
    CheckingHandler stoppedParse(reader, first.Result().events / 2 + 1);
    const platform::SaxResult halfReplay = reader.Replay(recording, stoppedReplay);
    const platform::SaxResult halfParse = reader.Parse(input, stoppedParse);
    if (halfReplay.status != halfParse.status ||
        stoppedReplay.Result().checksum != stoppedParse.Result().checksum)
        fuzz::Fail("a replay stopped otherwise than the parse");
    return 0;
}
