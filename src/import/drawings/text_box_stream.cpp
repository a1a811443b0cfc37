// A text box's story as the host receives it: a nested host document stream in the box's object
// record or item, which the host window may measure first so that the box can grow to its text.
#include "frame/error.h"
#include "frame/integers.h"
#include "hoststream/byte_io.h"
#include "hoststream/host_stream.h"
#include "import/cf_import.h"
#include "platform/system.h"
#include "platform/window.h"

#include <algorithm>
#include <limits>

namespace {

// The measuring slack: two screen pixels, in twips.
constexpr std::int32_t kSlackTwips = 2 * kTwipsPerInch;

// The blocks of the box's story in the text-box block list, [first, last).
std::pair<std::size_t, std::size_t> BoxBlocks(const DrawingObject& object, std::size_t listSize)
{
    const std::size_t first = object.firstTextBoxBlock == 0 ? listSize : object.firstTextBoxBlock - 1;
    const std::size_t last = std::min<std::size_t>(listSize, std::size_t{first} + object.textBoxBlockCount);
    return {std::min(first, listSize), last};
}

} // namespace

std::uint32_t CFImport::TextBoxStreamSize(const DrawingObject& object) const
{
    const auto [first, last] = BoxBlocks(object, drawings_.textBoxBlocks.size());
    std::uint64_t size = kHostStreamHeaderSize + 4 + std::uint64_t{settings_.CompactSize()} + 2;
    for (std::size_t i = first; i < last; ++i)
        size += drawings_.textBoxBlocks[i].bytes.Size();
    if (size > UINT32_MAX / 2)
        ThrowGeneralError();
    return static_cast<std::uint32_t>(size);
}

void CFImport::WriteTextBoxStream(const DrawingObject& object, std::span<std::uint8_t> bytes) const
{
    const auto [first, last] = BoxBlocks(object, drawings_.textBoxBlocks.size());
    if (last - first > 0xFFFF)
        ThrowGeneralError();
    ByteWriter out(bytes);
    WriteHostStreamHeader(out, run_.hostVersion, static_cast<std::uint16_t>(last - first));
    for (std::size_t i = first; i < last; ++i)
        out.PutBytes(drawings_.textBoxBlocks[i].bytes.Bytes());
    out.PutU32(0);
    // The box's frame takes the place of the page: its insets are the margins, its fill the page
    // colour and its border the border width.
    DocumentSettingsHead& head = settings_.WriteCompact(out);
    head.margins[static_cast<int>(MarginSide::Left)] = static_cast<std::int16_t>(object.insetLeft);
    head.margins[static_cast<int>(MarginSide::Top)] = static_cast<std::int16_t>(object.insetTop);
    head.margins[static_cast<int>(MarginSide::Right)] = static_cast<std::int16_t>(object.insetRight);
    head.margins[static_cast<int>(MarginSide::Bottom)] = static_cast<std::int16_t>(object.insetBottom);
    head.pageColour = object.fillColor;
    head.borderWidth =
        static_cast<std::uint16_t>(object.Has(DrawingFlag::Stroked) ? std::max(0, object.strokeWeight) : 0);
    out.PutU16(0);
    if (out.Remaining() != 0)
        ThrowGeneralError();
}

void CFImport::MeasureTextBox(DrawingObject& object)
{
    const std::int64_t width = std::int64_t{object.right} - object.left;
    const std::int64_t height = std::int64_t{object.bottom} - object.top;
    std::int64_t slack = kSlackTwips / std::max(1, run_.screenDpiX);
    if (object.Has(DrawingFlag::Stroked) && 2 * std::int64_t{object.strokeWeight} > slack)
        slack = 2 * std::int64_t{object.strokeWeight};

    // What the text may take inside the insets; a box too small for its insets grows first.
    std::int64_t growWidth = 0;
    std::int64_t growHeight = 0;
    std::int64_t available = width - object.insetRight - object.insetLeft - slack;
    if (available < 0) {
        growWidth = -available;
        available = 0;
    }
    const std::int64_t availableWidth = available;
    available = height - object.insetBottom - object.insetTop - slack;
    if (available < 0) {
        growHeight = -available;
        available = 0;
    }
    const std::int64_t availableHeight = available;

    const platform::WindowHandle window = run_.arguments.hostWindow;
    const platform::MemoryHandle stream = floating_.textBoxStream.Handle();
    if (window != 0 && stream != platform::kNoMemory) {
        try {
            platform::WindowRect rect;
            const std::intptr_t answer = platform::SendMeasureTextBox(window, stream, rect);
            if ((static_cast<std::uintptr_t>(answer) & 0xFFFF) != 0) {
                std::int64_t w = std::int64_t{rect.right} - rect.left;
                std::int64_t h = std::int64_t{rect.bottom} - rect.top;
                const platform::WindowPoint minimum = platform::GetMinTrackSize(window);
                if (minimum.x >= 1 && minimum.y >= 1) {
                    constexpr std::int32_t kMostPixels = std::numeric_limits<std::int32_t>::max() - 1;
                    w = platform::MulDiv(std::min(minimum.x, kMostPixels) + 1, kTwipsPerInch,
                                         run_.screenDpiX);
                    h = platform::MulDiv(std::min(minimum.y, kMostPixels) + 1, kTwipsPerInch,
                                         run_.screenDpiY);
                }
                if (w >= availableWidth)
                    growWidth += w - availableWidth + 1;
                if (h >= availableHeight)
                    growHeight += h - availableHeight + 1;
            }
        } catch (...) {
            // The host's answer is a help, not a need: the growth found so far is kept.
        }
    }
    // The frame grows to the right and down; the wrap distance on that side gives way.
    auto grow = [](std::int32_t& edge, std::int32_t& distance, std::int64_t g) {
        if (g <= 0)
            return;
        edge = ClampToInt32(edge + g);
        distance = ClampToInt32(std::max<std::int64_t>(0, distance - g));
    };
    grow(object.right, object.distRight, growWidth);
    grow(object.bottom, object.distBottom, growHeight);
}
