// Presentation streams and the ProgID of an object's storage.
#include "platform/ole/ole_pres.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace platform;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Least significant byte first, whatever the byte order of the machine running the test.
void Put32(Bytes& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutString(Bytes& out, const std::string& s) // length-prefixed, with its terminator
{
    // The length includes the terminator: "Package" is stored with a length of 8.
    Put32(out, static_cast<std::uint32_t>(s.size() + 1));
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
}

// A presentation stream by hand: standard format, a target device of `deviceBytes` after its size
// word, and `dataSize` declared for the data that follows.
Bytes PresentationBytes(std::uint32_t format, std::uint32_t deviceBytes, std::uint32_t dataSize,
                        const Bytes& data)
{
    Bytes out;
    // This value in the first word says that a numeric format follows; other values are not read
    // as a number.
    Put32(out, 0xFFFFFFFF);
    Put32(out, format);
    // The size word counts itself, so no device data is written as 4 and eight bytes of it as 12.
    Put32(out, deviceBytes + 4);
    out.resize(out.size() + deviceBytes, 0x5A);
    Put32(out, 1);          // aspect
    Put32(out, 0xFFFFFFFF); // lindex
    Put32(out, 0x10);       // advf
    Put32(out, 0);
    Put32(out, 100); // width
    Put32(out, 200); // height
    // Written as given and not taken from `data.size()`, which lets a test declare more data than
    // the stream holds.
    Put32(out, dataSize);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Builds the stream in reading order: a 28-byte header, the user type string, the clipboard format
// that `format` appends, then the ProgID. The callback may append a field of any length, so the
// ProgID has no fixed offset. An empty `progId` leaves out that string together with its length.
Bytes CompObj(const std::function<void(Bytes&)>& format, const std::string& progId)
{
    Bytes out(28, 0);
    PutString(out, "Microsoft Equation 3.0");
    format(out);
    if (!progId.empty())
        PutString(out, progId);
    Put32(out, 0x71B239F4); // the Unicode part that follows is not read
    return out;
}

// Cuts each unit to a char, which is enough for the ASCII names used here.
std::string Narrow(const std::u16string& s)
{
    return std::string(s.begin(), s.end());
}

} // namespace

TEST(OlePres, MetafilePresentationLayout)
{
    // Only the size and the data are set, so the format, aspect, lindex and advf expected below
    // are the defaults of `Presentation`. Changing a default changes the bytes written.
    Presentation p;
    p.width = 2540;
    p.height = 1270;
    p.data = {0xAA, 0xBB};
    // Words are little-endian: 2540 is 0x09EC and is stored as EC 09 00 00.
    const Bytes expected = {0xFF, 0xFF, 0xFF, 0xFF, 0x03, 0x00, 0x00, 0x00, // standard format 3
                            0x04, 0x00, 0x00, 0x00,                         // no target device
                            0x01, 0x00, 0x00, 0x00,                         // content aspect
                            0xFF, 0xFF, 0xFF, 0xFF,                         // lindex -1
                            0x10, 0x00, 0x00, 0x00,                         // prime first
                            0x00, 0x00, 0x00, 0x00,                         // reserved
                            0xEC, 0x09, 0x00, 0x00, 0xF6, 0x04, 0x00, 0x00, // 2540 x 1270
                            0x02, 0x00, 0x00, 0x00, 0xAA, 0xBB};
    EXPECT_EQ(WritePresentation(p), expected);
}

TEST(OlePres, ReadingChecksEverySizeAgainstTheStream)
{
    const Bytes dib = {1, 2, 3, 4, 5};
    // A target device is passed over; the data is a span of exactly the declared size.
    const Bytes withDevice = PresentationBytes(8, 8, 5, dib);
    // The view's data points into `withDevice`, which therefore has to outlive it.
    const auto view = ReadPresentation(withDevice);
    ASSERT_TRUE(view.has_value());
    EXPECT_EQ(view->format, ClipboardFormat::Dib);
    EXPECT_EQ(view->aspect, DrawAspect::Content);
    EXPECT_EQ(view->lindex, -1);
    EXPECT_EQ(view->width, 100);
    EXPECT_EQ(view->height, 200);
    EXPECT_EQ(Bytes(view->data.begin(), view->data.end()), dib);

    struct Case
    {
        const char* what;
        Bytes stream;
    };
    Bytes named = PresentationBytes(8, 0, 5, dib);
    named[0] = 7; // a format name of 7 bytes instead of a number
    Bytes shortDevice = PresentationBytes(8, 0, 5, dib);
    // Byte 8 is the low byte of the device size word, which drops from 4 to 2, less than the word
    // itself takes up.
    shortDevice[8] = 2;
    Bytes longDevice = PresentationBytes(8, 0, 5, dib);
    // Byte 11 is the high byte of the same word, making it 0xFF000004.
    longDevice[11] = 0xFF;
    // Without device data the fields take 40 bytes. A declared size of 0xFFFFFFFF added to that
    // wraps to 39 in 32 bits, so a check done by such a sum would let it through. The cut at 30
    // bytes falls inside the advf field, since the eight device bytes push the aspect to offset
    // 20.
    const Case refused[] = {
        {"data longer than the stream", PresentationBytes(8, 0, 6, dib)},
        {"data size near 4 GiB", PresentationBytes(8, 0, 0xFFFFFFFF, dib)},
        {"target device past the end", longDevice},
        {"target device size below its own word", shortDevice},
        {"format by name", named},
        {"cut in the fields", Bytes(withDevice.begin(), withDevice.begin() + 30)},
        {"empty", {}},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(ReadPresentation(c.stream).has_value());
    }
}

TEST(OlePres, CachedPresentationsInNumberOrder)
{
    // The streams are added out of order on purpose. 002 is too short to hold even its first word,
    // and X01 has a valid body but no number in its name, so both must be missing from the result.
    CompoundFile file;
    file.SetStream(kCompoundRoot, u"\u0002OlePres002", {1, 2, 3}); // unreadable: passed over
    file.SetStream(kCompoundRoot, u"\u0002OlePres001", PresentationBytes(8, 0, 1, {9}));
    file.SetStream(kCompoundRoot, u"\u0002OlePresX01", PresentationBytes(8, 0, 1, {9}));
    file.SetStream(kCompoundRoot, u"\u0002OlePres003", PresentationBytes(14, 0, 0, {}));
    ASSERT_TRUE(CacheMetafile(file, kCompoundRoot, Bytes{7, 7, 7, 7}, 2540, 1270));

    const auto all = CachedPresentations(file, kCompoundRoot, 20);
    // Five streams are stored and three are listed: the cached metafile, then 001, then 003. One
    // bad stream does not end the search.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].format, ClipboardFormat::MetafilePict);
    EXPECT_EQ(all[0].width, 2540);
    EXPECT_EQ(all[0].data.size(), 4u);
    EXPECT_EQ(all[1].format, ClipboardFormat::Dib);
    EXPECT_EQ(all[2].format, ClipboardFormat::EnhMetafile);
    EXPECT_EQ(CachedPresentations(file, kCompoundRoot, 1).size(), 1u);

    // Caching again replaces the first presentation, and the storage keeps it through a round trip.
    ASSERT_TRUE(CacheMetafile(file, kCompoundRoot, Bytes{1, 2}, 10, 20));
    const auto read = CompoundFile::Read(file.Write());
    ASSERT_TRUE(read.has_value());
    const auto again = CachedPresentations(*read, kCompoundRoot, 20);
    // The count is still three, so the second call replaced the first metafile and did not add
    // another.
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(Bytes(again[0].data.begin(), again[0].data.end()), (Bytes{1, 2}));
    EXPECT_EQ(again[0].height, 20);
}

TEST(OlePres, ProgIdFromCompObj)
{
    // The format field comes in three forms of different length: a string with its length, 20
    // bytes here; a marker word and a number, 8 bytes; or a single zero word, 4 bytes. The reader
    // has to step over each exactly to reach the ProgID.
    const auto formatName = [](Bytes& b) { PutString(b, "Equation Native"); };
    const auto formatNumber = [](Bytes& b) {
        Put32(b, 0xFFFFFFFE);
        Put32(b, 3);
    };
    const auto noFormat = [](Bytes& b) { Put32(b, 0); };
    // Each lambda has a type of its own, so they are wrapped in `std::function` to share one
    // initializer list.
    for (const auto& format :
         {std::function<void(Bytes&)>(formatName), std::function<void(Bytes&)>(formatNumber),
          std::function<void(Bytes&)>(noFormat)}) {
        const auto progId = ReadCompObjProgId(CompObj(format, "Equation.3"));
        ASSERT_TRUE(progId.has_value());
        EXPECT_EQ(Narrow(*progId), "Equation.3");
    }

    Bytes pastEnd = CompObj(noFormat, "");
    Put32(pastEnd, 1000);
    EXPECT_FALSE(ReadCompObjProgId(pastEnd).has_value());
    Bytes userTypePastEnd(28, 0);
    // The string would start at offset 32, and 32 + 0xFFFFFFF0 wraps to 16 in 32 bits, which would
    // look as if it were inside the stream.
    Put32(userTypePastEnd, 0xFFFFFFF0);
    EXPECT_FALSE(ReadCompObjProgId(userTypePastEnd).has_value());
    // One byte short of the 28-byte header.
    EXPECT_FALSE(ReadCompObjProgId(Bytes(27, 0)).has_value());

    CompoundFile file;
    file.SetStream(kCompoundRoot, kCompObjStreamName, CompObj(formatName, "Package"));
    // The empty fallback turns a missing ProgID into a failed comparison, so the test carries on.
    EXPECT_EQ(Narrow(StorageProgId(file, kCompoundRoot).value_or(u"")), "Package");
    // A storage without the CompObj stream gives no value.
    EXPECT_FALSE(StorageProgId(CompoundFile(), kCompoundRoot).has_value());
}
