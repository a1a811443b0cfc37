// Code pages through iconv, asked by name so that the process locale never matters. UTF-8,
// UTF-16 and Windows-1252 (the ANSI page, and the common case of the host's text) are converted
// here directly: they are on the path of every part name and text block.
#include "platform/codepage.h"

#include "platform/cp1252.h"
#include "platform/utf16.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <iterator>

#include <iconv.h>

namespace platform {
namespace {

struct CodePageName
{
    std::uint32_t codePage;
    const char* iconvName;
    // Tells IconvToWide what to do with a byte it can't decode: keep its value when true, write
    // U+FFFD when false.
    bool singleByte;
};

// Sorted by number.
constexpr CodePageName kCodePages[] = {
    {437, "CP437", true},         {850, "CP850", true},         {852, "CP852", true},
    {855, "CP855", true},         {857, "CP857", true},         {860, "CP860", true},
    {861, "CP861", true},         {862, "CP862", true},         {863, "CP863", true},
    {865, "CP865", true},         {866, "CP866", true},         {869, "CP869", true},
    {874, "CP874", true},         {932, "CP932", false},        {936, "CP936", false},
    {949, "CP949", false},        {950, "CP950", false},        {1250, "CP1250", true},
    {1251, "CP1251", true},       {1253, "CP1253", true},       {1254, "CP1254", true},
    {1255, "CP1255", true},       {1256, "CP1256", true},       {1257, "CP1257", true},
    {1258, "CP1258", false},      {1361, "JOHAB", false},       {10000, "MACINTOSH", true},
    {20127, "ASCII", true},       {20866, "KOI8-R", true},      {21866, "KOI8-U", true},
    {28591, "ISO-8859-1", true},  {28592, "ISO-8859-2", true},  {28593, "ISO-8859-3", true},
    {28594, "ISO-8859-4", true},  {28595, "ISO-8859-5", true},  {28596, "ISO-8859-6", true},
    {28597, "ISO-8859-7", true},  {28598, "ISO-8859-8", true},  {28599, "ISO-8859-9", true},
    {28603, "ISO-8859-13", true}, {28605, "ISO-8859-15", true}, {50220, "ISO-2022-JP", false},
    {51932, "EUC-JP", false},     {51949, "EUC-KR", false},     {54936, "GB18030", false},
};

// The binary search relies on the table's order. It lands on the first row not below the number,
// which may be another page: 1252 lands on the row of 1253, so the numbers are compared before the
// row is returned. The pointer leads into kCodePages, which KnownPages::Knows depends on.
const CodePageName* FindCodePage(std::uint32_t codePage)
{
    const auto* end = std::end(kCodePages);
    const auto* found =
        std::lower_bound(std::begin(kCodePages), end, codePage,
                         [](const CodePageName& entry, std::uint32_t cp) { return entry.codePage < cp; });
    return found != end && found->codePage == codePage ? found : nullptr;
}

// What iconv_open returns when it knows no such conversion.
bool IsOpen(iconv_t handle)
{
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    return handle != reinterpret_cast<iconv_t>(-1);
}

// Owns one iconv descriptor for the length of one conversion. A descriptor carries shift state and
// can't serve two threads at once, so each conversion opens its own and does not borrow those of
// KnownPages.
class Converter
{
public:
    Converter(const char* to, const char* from) : handle_(::iconv_open(to, from)) {}
    ~Converter()
    {
        // A failed iconv_open leaves a value that must not be passed to iconv_close.
        if (Valid())
            ::iconv_close(handle_);
    }
    // A copy would close the same descriptor a second time.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool Valid() const { return IsOpen(handle_); }
    iconv_t Get() const { return handle_; }

private:
    iconv_t handle_;
};

// Whether iconv knows each page of the table, found once for the process. One converter of each
// known page stays open for good, so that iconv keeps the page's module loaded: otherwise every
// conversion would load and unload the modules of all pages again, and conversions on several
// threads would load and unload them at once.
class KnownPages
{
public:
    KnownPages()
    {
        // Only the direction from UTF-16 to the page is tried, so IconvToWide still checks its own
        // converter after asking here.
        for (std::size_t i = 0; i < std::size(kCodePages); ++i)
            open_[i] = ::iconv_open(kCodePages[i].iconvName, "UTF-16LE");
    }

    bool Knows(const CodePageName& page) const
    {
        // The row's position in the table is also its index here, so `page` must be an element of
        // kCodePages itself and not a copy of one.
        return IsOpen(open_[static_cast<std::size_t>(&page - std::begin(kCodePages))]);
    }

private:
    iconv_t open_[std::size(kCodePages)] = {};
};

const KnownPages& Known()
{
    // Never destroyed, as the converters it keeps open are never closed.
    static const KnownPages* pages = new KnownPages;
    // The static is initialised once even when several threads arrive together, and the object is
    // only read afterwards, so no lock is needed.
    return *pages;
}

// ---- UTF-8 and UTF-16 without iconv ----

void AppendUtf8(std::string& out, char32_t c)
{
    // The first byte carries the length mark and the top bits, each later byte 0x80 and six bits.
    // U+20AC takes the three-byte branch: 0xE0 | 2, 0x80 | 2 and 0x80 | 0x2C give E2 82 AC.
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// A lone surrogate becomes U+FFFD, as the system's converter does.
void WideToUtf8(std::u16string_view text, std::string& out)
{
    // Three bytes per unit is the upper bound: a single unit needs at most three, and a surrogate
    // pair needs four for its two units.
    out.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // The pair test has to come before the lone-surrogate test, which a valid high half would
        // match as well.
        if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            c = CombineSurrogates(text[i], text[i + 1]);
            ++i;
        } else if (IsSurrogate(text[i])) {
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
}

// An invalid sequence becomes one U+FFFD and decoding goes on after its first byte.
void Utf8ToWide(std::string_view bytes, std::u16string& out)
{
    // No input byte yields more than one unit: four-byte sequences become two units, and a bad
    // byte becomes one U+FFFD.
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        if (b0 < 0x80) {
            out.push_back(b0);
            ++i;
            continue;
        }
        std::size_t length = 0;
        char32_t c = 0;
        // The smallest code point that needs this length; anything lower is an overlong form and
        // is refused below.
        char32_t lowest = 0;
        // C0 and C1 are left out as they could only start overlong forms, and F5 upwards would lie
        // beyond U+10FFFF. These, and stray continuation bytes, keep length 0 and so count as
        // invalid.
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            length = 2, c = b0 & 0x1F, lowest = 0x80;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            length = 3, c = b0 & 0x0F, lowest = 0x800;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            length = 4, c = b0 & 0x07, lowest = 0x10000;
        }
        // The length test also keeps the loop below from reading past the end when a sequence is
        // cut off.
        bool valid = length != 0 && i + length <= bytes.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto b = static_cast<unsigned char>(bytes[i + k]);
            if ((b & 0xC0) != 0x80)
                valid = false;
            else
                c = (c << 6) | (b & 0x3F);
        }
        // The lead byte alone does not rule these out: E0 80 80 decodes to 0, below 0x800; F4 90
        // 80 80 gives 0x110000; ED A0 80 gives the surrogate D800.
        if (valid && (c < lowest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)))
            valid = false;
        if (!valid) {
            out.push_back(u'\uFFFD');
            // Moving on by one byte retries the rest as new sequences, so E2 82 at the end of the
            // text gives two replacement characters.
            ++i;
            continue;
        }
        if (c >= 0x10000) {
            // Splits the 20 bits left after the subtraction into two halves of ten: U+1F600
            // becomes 0xF600, whose halves 0x3D and 0x200 give D83D DE00.
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
        i += length;
    }
}

// ---- Windows-1252 without iconv ----

void WideToCp1252(std::u16string_view text, std::string& out, bool* usedDefault)
{
    // One byte per unit is the most this can need. Replaced surrogate pairs take one byte for two
    // units, so the string is cut to the written length at the end.
    out.resize(text.size());
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // A negative result means that the page has no byte for this unit.
        int byte = Cp1252FromUnit(unit);
        if (byte < 0) {
            // Set only on a replacement and not cleared here; WideToCodePage clears it before the
            // call.
            if (usedDefault != nullptr)
                *usedDefault = true;
            byte = '?';
            // A surrogate pair is one character, and so one default character.
            if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
                ++i;
        }
        out[n++] = static_cast<char>(byte);
    }
    out.resize(n);
}

// One byte makes exactly one unit, so the output length is known in advance and no byte can fail.
void Cp1252ToWide(std::string_view bytes, std::u16string& out)
{
    out.resize(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i)
        out[i] = kCp1252ToUnit[static_cast<unsigned char>(bytes[i])];
}

// ---- Through iconv ----

bool WideToIconv(std::u16string_view text, const CodePageName& page, std::string& out, bool* usedDefault)
{
    // Asked first so that a page iconv lacks is turned down without another attempt to open it.
    if (!Known().Knows(page))
        return false;
    Converter converter(page.iconvName, "UTF-16LE");
    if (!converter.Valid())
        return false;
    // One character at a time would be slow; convert in one call and step over what the page
    // lacks, writing the default character for it.
    std::u16string little(text); // UTF-16LE is the machine's order on every supported target
    char* in = reinterpret_cast<char*>(little.data());
    // iconv counts in bytes, and a unit has two.
    std::size_t inLeft = little.size() * 2;
    // A first guess, not a limit, since the loop doubles it on E2BIG. The extra 16 bytes also keep
    // the size above zero, without which doubling would not help.
    std::string buffer(little.size() * 4 + 16, '\0');
    char* outPtr = buffer.data();
    std::size_t outLeft = buffer.size();
    while (inLeft > 0) {
        // iconv moves both pointers and both counts as it goes. When it stops at a character,
        // everything before it has been converted and `in` points at the culprit, so the loop can
        // mend the spot and carry on from there.
        const std::size_t done = ::iconv(converter.Get(), &in, &inLeft, &outPtr, &outLeft);
        if (done != static_cast<std::size_t>(-1))
            break;
        if (errno == E2BIG) {
            // Resizing may move the storage, so the write position is kept as an offset and the
            // pointer made anew. No input is lost: iconv stopped before the character that did not
            // fit.
            const std::size_t used = static_cast<std::size_t>(outPtr - buffer.data());
            buffer.resize(buffer.size() * 2);
            outPtr = buffer.data() + used;
            outLeft = buffer.size() - used;
            continue;
        }
        // EILSEQ or EINVAL: one character (two units for a surrogate pair) the page cannot hold.
        if (usedDefault != nullptr)
            *usedDefault = true;
        // Puts the unit together from its two bytes, low byte first, to see whether it begins a
        // surrogate pair.
        const auto unit = static_cast<char16_t>(static_cast<unsigned char>(in[0]) |
                                                (static_cast<unsigned char>(in[1]) << 8));
        std::size_t skip = 2;
        // A high surrogate as the very last unit has only 2 bytes left; stepping over 4 would make
        // the unsigned count wrap.
        if (IsHighSurrogate(unit) && inLeft >= 4)
            skip = 4;
        in += skip;
        inLeft -= skip;
        // The default character is written past iconv, so the room for it has to be checked here.
        if (outLeft == 0) {
            const std::size_t used = static_cast<std::size_t>(outPtr - buffer.data());
            buffer.resize(buffer.size() * 2);
            outPtr = buffer.data() + used;
            outLeft = buffer.size() - used;
        }
        *outPtr++ = '?';
        --outLeft;
    }
    // Stateful pages (ISO-2022-JP) end in their initial shift state.
    ::iconv(converter.Get(), nullptr, nullptr, &outPtr, &outLeft);
    // Cuts off the unused part of the buffer; `out` is assigned only now, so the early failures
    // above leave it untouched.
    buffer.resize(static_cast<std::size_t>(outPtr - buffer.data()));
    out = std::move(buffer);
    return true;
}

// Mirrors WideToIconv, with the output counted in bytes for iconv but stored in 16-bit units. Each
// failed pass either enlarges the buffer or uses up one input byte, so the loop ends for any
// input.
bool IconvToWide(std::string_view bytes, const CodePageName& page, std::u16string& out)
{
    if (!Known().Knows(page))
        return false;
    Converter converter("UTF-16LE", page.iconvName);
    if (!converter.Valid())
        return false;
    // iconv takes a pointer to non-const input, hence the copy.
    std::string input(bytes);
    char* in = input.data();
    std::size_t inLeft = input.size();
    // One unit per byte plus some slack, so 5 input bytes start with 21 units, or 42 bytes of
    // room.
    std::u16string buffer(input.size() + 16, u'\0');
    char* outPtr = reinterpret_cast<char*>(buffer.data());
    std::size_t outLeft = buffer.size() * 2;
    // Doubles the buffer and finds the write position again by its byte offset. `used` must be
    // taken before the resize, which may move the storage. The 42 bytes above become 84, less what
    // is used.
    auto grow = [&] {
        const std::size_t used = static_cast<std::size_t>(outPtr - reinterpret_cast<char*>(buffer.data()));
        buffer.resize(buffer.size() * 2);
        outPtr = reinterpret_cast<char*>(buffer.data()) + used;
        outLeft = buffer.size() * 2 - used;
    };
    while (inLeft > 0) {
        const std::size_t done = ::iconv(converter.Get(), &in, &inLeft, &outPtr, &outLeft);
        if (done != static_cast<std::size_t>(-1))
            break;
        if (errno == E2BIG) {
            grow();
            continue;
        }
        // An undefined byte of a single-byte page keeps its value; a bad multi-byte sequence
        // becomes the replacement character. Either way one byte is consumed.
        if (outLeft < 2)
            grow();
        // The byte goes through unsigned char first; a plain char may be negative, and 0x81 would
        // widen to 0xFF81 and not 0x0081.
        const char16_t unit =
            page.singleByte ? static_cast<char16_t>(static_cast<unsigned char>(in[0])) : u'\uFFFD';
        // Low byte first, to match the UTF-16LE that iconv writes around it.
        outPtr[0] = static_cast<char>(unit & 0xFF);
        outPtr[1] = static_cast<char>(unit >> 8);
        outPtr += 2;
        outLeft -= 2;
        ++in;
        --inLeft;
    }
    // Pages that compose characters (1255, 1258) hold the last one back until the end.
    while (::iconv(converter.Get(), nullptr, nullptr, &outPtr, &outLeft) == static_cast<std::size_t>(-1) &&
           errno == E2BIG)
        grow();
    // Converts the written bytes back to a count of units.
    buffer.resize(static_cast<std::size_t>(outPtr - reinterpret_cast<char*>(buffer.data())) / 2);
    out = std::move(buffer);
    return true;
}

// A stretch of code units that share one distance to their upper case. Alternating alphabets,
// where upper and lower case take turns, fit in one run with step 2.
struct UpperRun
{
    char16_t first;
    char16_t last;
    std::uint8_t step; // 1: every unit of the run; 2: every other unit
    // Added to the unit. It needs more than 16 signed bits, as some distances exceed 32767, such
    // as 42319 for U+025C.
    std::int32_t delta;
};

// UpperCaseUnit searches this by `first`, so the runs must stay in ascending order and must not
// overlap.
constexpr UpperRun kUpperRuns[] = {
    // Generated from the Unicode 14.0.0 simple upper-case mappings within the BMP.
    {0x0061, 0x007A, 1, -32},    {0x00B5, 0x00B5, 1, 743},   {0x00E0, 0x00F6, 1, -32},
    {0x00F8, 0x00FE, 1, -32},    {0x00FF, 0x00FF, 1, 121},   {0x0101, 0x012F, 2, -1},
    {0x0131, 0x0131, 1, -232},   {0x0133, 0x0137, 2, -1},    {0x013A, 0x0148, 2, -1},
    {0x014B, 0x0177, 2, -1},     {0x017A, 0x017E, 2, -1},    {0x017F, 0x017F, 1, -300},
    {0x0180, 0x0180, 1, 195},    {0x0183, 0x0185, 2, -1},    {0x0188, 0x0188, 1, -1},
    {0x018C, 0x018C, 1, -1},     {0x0192, 0x0192, 1, -1},    {0x0195, 0x0195, 1, 97},
    {0x0199, 0x0199, 1, -1},     {0x019A, 0x019A, 1, 163},   {0x019E, 0x019E, 1, 130},
    {0x01A1, 0x01A5, 2, -1},     {0x01A8, 0x01A8, 1, -1},    {0x01AD, 0x01AD, 1, -1},
    {0x01B0, 0x01B0, 1, -1},     {0x01B4, 0x01B6, 2, -1},    {0x01B9, 0x01B9, 1, -1},
    {0x01BD, 0x01BD, 1, -1},     {0x01BF, 0x01BF, 1, 56},    {0x01C5, 0x01C5, 1, -1},
    {0x01C6, 0x01C6, 1, -2},     {0x01C8, 0x01C8, 1, -1},    {0x01C9, 0x01C9, 1, -2},
    {0x01CB, 0x01CB, 1, -1},     {0x01CC, 0x01CC, 1, -2},    {0x01CE, 0x01DC, 2, -1},
    {0x01DD, 0x01DD, 1, -79},    {0x01DF, 0x01EF, 2, -1},    {0x01F2, 0x01F2, 1, -1},
    {0x01F3, 0x01F3, 1, -2},     {0x01F5, 0x01F5, 1, -1},    {0x01F9, 0x021F, 2, -1},
    {0x0223, 0x0233, 2, -1},     {0x023C, 0x023C, 1, -1},    {0x023F, 0x0240, 1, 10815},
    {0x0242, 0x0242, 1, -1},     {0x0247, 0x024F, 2, -1},    {0x0250, 0x0250, 1, 10783},
    {0x0251, 0x0251, 1, 10780},  {0x0252, 0x0252, 1, 10782}, {0x0253, 0x0253, 1, -210},
    {0x0254, 0x0254, 1, -206},   {0x0256, 0x0257, 1, -205},  {0x0259, 0x0259, 1, -202},
    {0x025B, 0x025B, 1, -203},   {0x025C, 0x025C, 1, 42319}, {0x0260, 0x0260, 1, -205},
    {0x0261, 0x0261, 1, 42315},  {0x0263, 0x0263, 1, -207},  {0x0265, 0x0265, 1, 42280},
    {0x0266, 0x0266, 1, 42308},  {0x0268, 0x0268, 1, -209},  {0x0269, 0x0269, 1, -211},
    {0x026A, 0x026A, 1, 42308},  {0x026B, 0x026B, 1, 10743}, {0x026C, 0x026C, 1, 42305},
    {0x026F, 0x026F, 1, -211},   {0x0271, 0x0271, 1, 10749}, {0x0272, 0x0272, 1, -213},
    {0x0275, 0x0275, 1, -214},   {0x027D, 0x027D, 1, 10727}, {0x0280, 0x0280, 1, -218},
    {0x0282, 0x0282, 1, 42307},  {0x0283, 0x0283, 1, -218},  {0x0287, 0x0287, 1, 42282},
    {0x0288, 0x0288, 1, -218},   {0x0289, 0x0289, 1, -69},   {0x028A, 0x028B, 1, -217},
    {0x028C, 0x028C, 1, -71},    {0x0292, 0x0292, 1, -219},  {0x029D, 0x029D, 1, 42261},
    {0x029E, 0x029E, 1, 42258},  {0x0345, 0x0345, 1, 84},    {0x0371, 0x0373, 2, -1},
    {0x0377, 0x0377, 1, -1},     {0x037B, 0x037D, 1, 130},   {0x03AC, 0x03AC, 1, -38},
    {0x03AD, 0x03AF, 1, -37},    {0x03B1, 0x03C1, 1, -32},   {0x03C2, 0x03C2, 1, -31},
    {0x03C3, 0x03CB, 1, -32},    {0x03CC, 0x03CC, 1, -64},   {0x03CD, 0x03CE, 1, -63},
    {0x03D0, 0x03D0, 1, -62},    {0x03D1, 0x03D1, 1, -57},   {0x03D5, 0x03D5, 1, -47},
    {0x03D6, 0x03D6, 1, -54},    {0x03D7, 0x03D7, 1, -8},    {0x03D9, 0x03EF, 2, -1},
    {0x03F0, 0x03F0, 1, -86},    {0x03F1, 0x03F1, 1, -80},   {0x03F2, 0x03F2, 1, 7},
    {0x03F3, 0x03F3, 1, -116},   {0x03F5, 0x03F5, 1, -96},   {0x03F8, 0x03F8, 1, -1},
    {0x03FB, 0x03FB, 1, -1},     {0x0430, 0x044F, 1, -32},   {0x0450, 0x045F, 1, -80},
    {0x0461, 0x0481, 2, -1},     {0x048B, 0x04BF, 2, -1},    {0x04C2, 0x04CE, 2, -1},
    {0x04CF, 0x04CF, 1, -15},    {0x04D1, 0x052F, 2, -1},    {0x0561, 0x0586, 1, -48},
    {0x10D0, 0x10FA, 1, 3008},   {0x10FD, 0x10FF, 1, 3008},  {0x13F8, 0x13FD, 1, -8},
    {0x1C80, 0x1C80, 1, -6254},  {0x1C81, 0x1C81, 1, -6253}, {0x1C82, 0x1C82, 1, -6244},
    {0x1C83, 0x1C84, 1, -6242},  {0x1C85, 0x1C85, 1, -6243}, {0x1C86, 0x1C86, 1, -6236},
    {0x1C87, 0x1C87, 1, -6181},  {0x1C88, 0x1C88, 1, 35266}, {0x1D79, 0x1D79, 1, 35332},
    {0x1D7D, 0x1D7D, 1, 3814},   {0x1D8E, 0x1D8E, 1, 35384}, {0x1E01, 0x1E95, 2, -1},
    {0x1E9B, 0x1E9B, 1, -59},    {0x1EA1, 0x1EFF, 2, -1},    {0x1F00, 0x1F07, 1, 8},
    {0x1F10, 0x1F15, 1, 8},      {0x1F20, 0x1F27, 1, 8},     {0x1F30, 0x1F37, 1, 8},
    {0x1F40, 0x1F45, 1, 8},      {0x1F51, 0x1F57, 2, 8},     {0x1F60, 0x1F67, 1, 8},
    {0x1F70, 0x1F71, 1, 74},     {0x1F72, 0x1F75, 1, 86},    {0x1F76, 0x1F77, 1, 100},
    {0x1F78, 0x1F79, 1, 128},    {0x1F7A, 0x1F7B, 1, 112},   {0x1F7C, 0x1F7D, 1, 126},
    {0x1FB0, 0x1FB1, 1, 8},      {0x1FBE, 0x1FBE, 1, -7205}, {0x1FD0, 0x1FD1, 1, 8},
    {0x1FE0, 0x1FE1, 1, 8},      {0x1FE5, 0x1FE5, 1, 7},     {0x214E, 0x214E, 1, -28},
    {0x2170, 0x217F, 1, -16},    {0x2184, 0x2184, 1, -1},    {0x24D0, 0x24E9, 1, -26},
    {0x2C30, 0x2C5F, 1, -48},    {0x2C61, 0x2C61, 1, -1},    {0x2C65, 0x2C65, 1, -10795},
    {0x2C66, 0x2C66, 1, -10792}, {0x2C68, 0x2C6C, 2, -1},    {0x2C73, 0x2C73, 1, -1},
    {0x2C76, 0x2C76, 1, -1},     {0x2C81, 0x2CE3, 2, -1},    {0x2CEC, 0x2CEE, 2, -1},
    {0x2CF3, 0x2CF3, 1, -1},     {0x2D00, 0x2D25, 1, -7264}, {0x2D27, 0x2D27, 1, -7264},
    {0x2D2D, 0x2D2D, 1, -7264},  {0xA641, 0xA66D, 2, -1},    {0xA681, 0xA69B, 2, -1},
    {0xA723, 0xA72F, 2, -1},     {0xA733, 0xA76F, 2, -1},    {0xA77A, 0xA77C, 2, -1},
    {0xA77F, 0xA787, 2, -1},     {0xA78C, 0xA78C, 1, -1},    {0xA791, 0xA793, 2, -1},
    {0xA794, 0xA794, 1, 48},     {0xA797, 0xA7A9, 2, -1},    {0xA7B5, 0xA7C3, 2, -1},
    {0xA7C8, 0xA7CA, 2, -1},     {0xA7D1, 0xA7D1, 1, -1},    {0xA7D7, 0xA7D9, 2, -1},
    {0xA7F6, 0xA7F6, 1, -1},     {0xAB53, 0xAB53, 1, -928},  {0xAB70, 0xABBF, 1, -38864},
    {0xFF41, 0xFF5A, 1, -32},
};

} // namespace

// A constant, so the answer does not depend on the locale or the machine's settings.
std::uint32_t AnsiCodePage()
{
    return kCodePageWindows1252;
}

bool IsValidCodePage(std::uint32_t codePage)
{
    // These three are converted without iconv and so hold on any system; any other page needs both
    // a table row and an iconv that knows it.
    if (codePage == kCodePageUtf8 || codePage == kCodePageUtf16 || codePage == kCodePageWindows1252)
        return true;
    const CodePageName* page = FindCodePage(codePage);
    return page != nullptr && Known().Knows(*page);
}

// Clears both outputs, then picks the converter: direct code for the three common pages, iconv for
// those in the table. A false result means that the page is not available, and leaves `out` empty;
// characters the page lacks don't make it fail but show in `usedDefault`.
bool WideToCodePage(std::u16string_view text, std::uint32_t codePage, std::string& out, bool* usedDefault)
{
    out.clear();
    if (usedDefault != nullptr)
        *usedDefault = false;
    if (codePage == kCodePageUtf8) {
        // `usedDefault` stays false for UTF-8, even where a lone surrogate was replaced.
        WideToUtf8(text, out);
        return true;
    }
    if (codePage == kCodePageUtf16) {
        WideToUtf16Le(text, out);
        return true;
    }
    // Has to come before the table lookup, as kCodePages has no row for 1252.
    if (codePage == kCodePageWindows1252) {
        WideToCp1252(text, out, usedDefault);
        return true;
    }
    const CodePageName* page = FindCodePage(codePage);
    if (page == nullptr)
        return false;
    // Empty text needs no converter, but an unavailable page must still be reported as a failure.
    if (text.empty())
        return IsValidCodePage(codePage);
    return WideToIconv(text, *page, out, usedDefault);
}

// The reverse of WideToCodePage, with the same choice of converter. Malformed input still gives
// true, with substitutes in the text; false is kept for a page that is not available.
bool CodePageToWide(std::string_view bytes, std::uint32_t codePage, std::u16string& out)
{
    out.clear();
    if (codePage == kCodePageUtf8) {
        Utf8ToWide(bytes, out);
        return true;
    }
    if (codePage == kCodePageUtf16) {
        Utf16LeToWide(bytes, out);
        return true;
    }
    if (codePage == kCodePageWindows1252) {
        Cp1252ToWide(bytes, out);
        return true;
    }
    const CodePageName* page = FindCodePage(codePage);
    if (page == nullptr)
        return false;
    // An empty input still tells the caller whether the page can be used, without opening a
    // converter for it.
    if (bytes.empty())
        return IsValidCodePage(codePage);
    return IconvToWide(bytes, *page, out);
}

// Maps one UTF-16 unit by the table, independent of the locale. No run covers surrogates, so
// characters beyond the BMP pass through unchanged.
char16_t UpperCaseUnit(char16_t unit)
{
    const auto* end = std::end(kUpperRuns);
    // Finds the first run that starts after the unit; the run before it is the only one that can
    // contain the unit.
    const auto* run = std::upper_bound(std::begin(kUpperRuns), end, unit,
                                       [](char16_t c, const UpperRun& r) { return c < r.first; });
    // Units below the first run, U+0061, have no run before them to step back to.
    if (run == std::begin(kUpperRuns))
        return unit;
    --run;
    // The unit may fall in the gap behind the run, as U+00DF does after U+00B5, or between the
    // steps. In the run from U+0101 with step 2, U+0103 is 2 away and becomes U+0102, while U+0102
    // is 1 away and stays.
    if (unit > run->last || (unit - run->first) % run->step != 0)
        return unit;
    // The sum is formed as an int and then narrowed: U+00FF plus 121 gives U+0178.
    return static_cast<char16_t>(unit + run->delta);
}

} // namespace platform
