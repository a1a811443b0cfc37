// The byte layout of the host stream's records, pinned against offsets and bytes worked out by
// hand from the format.
#include "hoststream/records.h"
#include "hoststream/text_block.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks the in-memory layout of the stream records in three steps that build on each other.
// Offsets are compared first through a table, then two filled records are copied to raw bytes and
// compared with literal byte lists, and last the built-in empty block is checked both as bytes and
// through CFTextBlock. The offsets catch a field that has moved. The byte lists also catch a wrong
// byte order or a wrong total size, which offsets alone cannot show.
template <typename T> std::vector<std::uint8_t> BytesOf(const T& record)
{
    // The buffer takes the full sizeof(T), so padding anywhere in the record, even after the last
    // field, makes the vector longer than the expected list and the comparison fails. The memcpy
    // needs T to be trivially copyable.
    std::vector<std::uint8_t> bytes(sizeof(T));
    std::memcpy(bytes.data(), &record, sizeof(T));
    return bytes;
}

// FIELD fills this by position, and the two numbers have the same type, so swapping them would
// still compile and only mislabel the values in a failure message.
struct FieldOffset
{
    const char* field;
    std::size_t actual;
    std::size_t expected;
};

// The stringized type and member join into one literal, such as "RunRecord::markId", which names
// the field when a check fails. The member may be a nested path like font.weight, because offsetof
// takes a member designator.
#define FIELD(type, member, offset)                                                                          \
    FieldOffset                                                                                              \
    {                                                                                                        \
#type "::" #member, offsetof(type, member), offset                                                   \
    }

TEST(HostRecords, FieldsStandAtTheirOffsets)
{
    // Several offsets hold only without alignment padding: listFlags is wider than a byte yet
    // stands at 5, right after the one-byte suffixCode at 4. Where one record is embedded in
    // another, as charFormat is in HostStyleRecord, a change in the inner record's size shifts
    // every field after it.
    const FieldOffset fields[] = {
        FIELD(HostStreamHeader, blockCount, 2),
        FIELD(HostStreamHeader, headerLength, 4),
        FIELD(HostStreamHeader, extraCount, 8),
        FIELD(HostStreamHeader, extraOffset, 10),
        FIELD(ExtraRecordHead, payloadSize, 22),
        FIELD(TextBlockCounts, markCount, 14),
        FIELD(TextBlockCounts, flags, 16),
        FIELD(SectionRefRecord, last, 4),
        FIELD(CodePageRecord, codePage, 16),
        FIELD(RunRecord, baselineOffset, 6),
        FIELD(RunRecord, textColor, 8),
        FIELD(RunRecord, markId, 12),
        FIELD(RunRecord, markKind, 15),
        FIELD(RunRecord, backColor, 16),
        FIELD(CharFormat, font.weight, 8),
        FIELD(CharFormat, font.pitchAndFamily, 17),
        FIELD(CharFormat, faceName8, 18),
        FIELD(CharFormatExtension, faceName, 16),
        FIELD(ParaFormat, lineSpacing, 12),
        FIELD(ParaFormat, borderSpace, 18),
        FIELD(ParaFormat, tabs, 20),
        FIELD(ListAttributes, suffixCode, 4),
        FIELD(ListAttributes, listFlags, 5),
        FIELD(ListAttributes, startNumber, 7),
        FIELD(ListAttributes, suffixChar, 11),
        FIELD(ListAttributes, bulletChar, 13),
        FIELD(ListAttributes, bulletSize, 14),
        FIELD(ListAttributes, prefixString, 16),
        FIELD(ListAttributes, suffixString, 18),
        FIELD(TableCellRecord, left, 4),
        FIELD(TableCellRecord, cellFormatIndex, 12),
        FIELD(CellFormat, backColor, 16),
        FIELD(CellFormat, rowBreak, 21),
        FIELD(CellFormat, rowHeight, 22),
        FIELD(MarkRecord, kind, 2),
        FIELD(MarkRecord, value, 6),
        FIELD(MarkRecord, dataLength, 10),
        FIELD(ObjectItemHead, flags, 4),
        FIELD(ObjectItemHead, height, 12),
        FIELD(ObjectItemHead, payloadSize, 16),
        FIELD(ObjectRecord, anchorPosition, 8),
        FIELD(ObjectRecord, x, 10),
        FIELD(ObjectRecord, height, 22),
        FIELD(ObjectRecord, flags, 30),
        FIELD(ObjectRecord, bottomDistance, 38),
        FIELD(ObjectRecord, payloadSize, 56),
        FIELD(PictureSubHead, payloadSize, 4),
        FIELD(PictureSubHead, linkNameLength, 16),
        FIELD(PictureSubHead, fileType, 20),
        FIELD(CQzobjItem, className, 10),
        FIELD(CQzobjItem, objectNumber, 24),
        FIELD(CQzobjItem, storageSize, 38),
        FIELD(HostStyleRecord, charFormat, 10),
        FIELD(HostStyleRecord, charFormatExtension, 60),
        FIELD(HostStyleRecord, baselineOffset, 140),
        FIELD(HostStyleRecord, backColor, 146),
        FIELD(HostStyleRecord, paraFormat, 150),
        FIELD(HostStyleRecord, paraFormatExtension, 212),
        FIELD(HostStyleRecord, nameBytes, 246),
        FIELD(HostStyleRecord, propertyMask, 248),
        FIELD(HostStyleRecord, builtInId, 256),
        FIELD(DocumentSettingsHead, margins, 12),
        FIELD(DocumentSettingsHead, pageColour, 20),
        FIELD(DocumentSettingsHead, titleBytes, 28),
        FIELD(DocumentSettingsHead, borderWidth, 34),
        FIELD(DocumentSettingsHead, stringBytes, 38),
        FIELD(SectionHeader, contentKinds, 8),
        FIELD(SectionHeader, distances, 14),
        FIELD(SectionHeader, pageWidth, 22),
        FIELD(SectionHeader, margins, 30),
        FIELD(SectionHeader, sectionFlags, 38),
        FIELD(SectionHeader, inheritFrom, 42),
        FIELD(ColumnRecord, columnSpacing, 8),
    };
    // EXPECT_EQ rather than ASSERT_EQ lets the loop go on, so one run lists every field that has
    // moved.
    for (const auto& field : fields)
        EXPECT_EQ(field.actual, field.expected) << field.field;
}

TEST(HostRecords, FieldsAreLittleEndianAtOddOffsets)
{
    ListAttributes list{};
    list.listKind = 3;
    list.listLevel = 2;
    list.suffixCode = static_cast<std::uint8_t>(ListSuffix::Tab);
    // The two bytes differ, so their order shows: 0x0102 must come out as 02 01 at offsets 5 and
    // 6.
    list.listFlags = 0x0102;
    list.startNumber = 0x0304;
    list.prefixChar = u'(';
    list.suffixChar = u')';
    list.bulletChar = kDefaultBulletChar;
    // Minus one fills both bytes with FF at offsets 14 and 15, directly after the single byte B7
    // of the bullet character at 13.
    list.bulletSize = -1;
    list.prefixString = 1;
    list.suffixString = 0x0A0B;
    const std::vector<std::uint8_t> expected = {0x03, 0x00, 0x02, 0x00, 0x09, 0x02, 0x01, 0x04, 0x03, 0x28,
                                                0x00, 0x29, 0x00, 0xB7, 0xFF, 0xFF, 0x01, 0x00, 0x0B, 0x0A};
    EXPECT_EQ(BytesOf(list), expected);

    RunRecord run{};
    run.charFormatIndex = 2;
    run.start = 0x1234;
    run.length = 5;
    // In two's complement -20 is 0xFFEC, stored as EC FF at offset 6.
    run.baselineOffset = -20;
    run.textColor = kAutoTextColor;
    run.markId = 7;
    run.markState = 1;
    run.markKind = static_cast<std::uint8_t>(MarkKind::Bookmark);
    // Four different bytes show the order across a 32-bit field: 33 22 11 00 at offsets 16 to 19,
    // which end the 20-byte record.
    run.backColor = 0x00112233;
    const std::vector<std::uint8_t> runBytes = {0x02, 0x00, 0x34, 0x12, 0x05, 0x00, 0xEC, 0xFF, 0x00, 0x00,
                                                0x00, 0x40, 0x07, 0x00, 0x01, 0x04, 0x33, 0x22, 0x11, 0x00};
    EXPECT_EQ(BytesOf(run), runBytes);
}

TEST(HostRecords, BuiltInEmptyBlockHasItsFixedBytes)
{
    auto block = BuiltInEmptyBlock();
    // ASSERT_EQ stops the test on a wrong size, since the copy of the first 30 bytes below would
    // otherwise read past the end of a shorter block.
    ASSERT_EQ(block.size(), 246u);
    // Head 0x20000, one NUL unit, L = 236, counts 1, 1, 1, 1, 0, 0, 0, 0, flags 1, then the run's
    // format index 1.
    const std::vector<std::uint8_t> front = {0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0xEC, 0x00, 0x00, 0x00,
                                             0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00,
                                             0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00};
    EXPECT_EQ(std::vector<std::uint8_t>(block.begin(), block.begin() + 30), front);

    CFTextBlock reader;
    reader.Parse(block);
    // Parsing must take in the whole block: the 236 of the length field plus the 10 bytes up to
    // and including that field make 246.
    EXPECT_EQ(reader.Region().size(), 246u);
    EXPECT_EQ(reader.BlockLength(), 246u);
    const auto& run = reader.Runs()[0];
    // Positions count from 1, so the single NUL unit stands at 1 and the paragraph checked below
    // ends there, while the run starts there with length 0.
    EXPECT_EQ(run.start, 1);
    EXPECT_EQ(run.length, 0);
    EXPECT_EQ(run.textColor, kAutoTextColor);
    EXPECT_EQ(run.backColor, kNoBackColor);
    const auto& format = reader.CharFormats()[0];
    EXPECT_EQ(format.font.height, -200);
    EXPECT_EQ(format.font.weight, kWeightNormal);
    EXPECT_EQ(format.font.quality, 2);
    EXPECT_EQ(format.font.pitchAndFamily, 18);
    EXPECT_STREQ(format.faceName8, "Arial");
    // Index 4 is the fifth and last letter of "Arial", here in the extension's 16-bit copy of the
    // name.
    EXPECT_EQ(reader.CharFormatExtensions()[0].faceName[4], u'l');
    const auto& paraFormat = reader.ParaFormats()[0];
    EXPECT_EQ(paraFormat.lineSpacing, 100);
    EXPECT_EQ(paraFormat.tabs[0].position, 1134);
    // The first and the fourteenth stop fit an even spacing of 1134, as 14 * 1134 = 15876.
    EXPECT_EQ(paraFormat.tabs[13].position, 15876);
    EXPECT_EQ(reader.Paragraphs()[0].end, 1);

    // Known by its address: a copy of its bytes is an ordinary block.
    std::vector<std::uint8_t> copy(block.begin(), block.end());
    EXPECT_TRUE(IsBuiltInEmptyBlock(block));
    EXPECT_FALSE(IsBuiltInEmptyBlock(copy));
}

} // namespace
