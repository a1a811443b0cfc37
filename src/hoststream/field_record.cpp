// The field record that a field mark carries: the instruction cut into its arguments and
// switches, as the host keeps them; and the reading of a HYPERLINK instruction.
#include "hoststream/field_data.h"

#include "frame/text_utils.h"

namespace {

// Controls other than the tab do not survive in a token.
constexpr bool KeptInToken(char16_t c)
{
    return c >= 32 || c == u'\t';
}

// Switches whose argument is the point of them: without one they are left out of the record.
constexpr bool NeedsArgument(char16_t switchChar)
{
    return switchChar == u'#' || switchChar == u'*' || switchChar == u'@';
}

constexpr bool IsGeneralSwitch(char16_t c)
{
    return c == u'!' || c == u'#' || c == u'*' || c == u'@';
}

// Cuts an instruction into the record's tokens.
class Tokeniser
{
public:
    Tokeniser(std::u16string_view instruction, std::u16string& record) : s_(instruction), record_(record) {}

    void Run()
    {
        while (i_ < s_.size()) {
            const char16_t c = s_[i_];
            if (c < 33) {
                ++i_;
                continue;
            }
            if (c == u'"') {
                Argument(QuotedArgument());
                continue;
            }
            if (c == u'\\' && i_ + 1 < s_.size()) {
                const char16_t next = s_[i_ + 1];
                if (IsGeneralSwitch(next) || IsAsciiLetter(next)) {
                    StartSwitch(next);
                    continue;
                }
            }
            Argument(PlainArgument());
        }
        CloseSwitch();
    }

private:
    void StartSwitch(char16_t switchChar)
    {
        CloseSwitch();
        switchStart_ = record_.size();
        switchChar_ = switchChar;
        switchHasArgument_ = false;
        switchOpen_ = true;
        record_.push_back(u'\\');
        record_.push_back(switchChar);
        i_ += 2;
        // A second letter directly after belongs to the switch.
        if (IsAsciiLetter(switchChar) && i_ < s_.size() && IsAsciiLetter(s_[i_]))
            record_.push_back(s_[i_++]);
    }

    void CloseSwitch()
    {
        if (!switchOpen_)
            return;
        switchOpen_ = false;
        if (NeedsArgument(switchChar_) && !switchHasArgument_)
            record_.resize(switchStart_);
        else
            record_.push_back(u'\0');
    }

    // From the opening quote to the closing one, both kept.
    std::u16string QuotedArgument()
    {
        std::u16string token(1, s_[i_++]);
        while (i_ < s_.size()) {
            const char16_t c = s_[i_++];
            if (KeptInToken(c))
                token.push_back(c);
            if (c == u'"')
                break;
        }
        return token;
    }

    // Up to the next space; a backslash before a backslash or a quote keeps the pair.
    std::u16string PlainArgument()
    {
        std::u16string token;
        while (i_ < s_.size() && s_[i_] != u' ') {
            const char16_t c = s_[i_++];
            if (c == u'\\' && i_ < s_.size() && (s_[i_] == u'\\' || s_[i_] == u'"')) {
                token.push_back(c);
                token.push_back(s_[i_++]);
                continue;
            }
            if (KeptInToken(c))
                token.push_back(c);
        }
        return token;
    }

    void Argument(const std::u16string& token)
    {
        if (switchOpen_) {
            record_.push_back(u' ');
            record_ += switchChar_ == u'*' ? TranslateFormatWord(token) : token;
            switchHasArgument_ = true;
            return;
        }
        record_ += token;
        record_.push_back(u'\0');
    }

    std::u16string_view s_;
    std::u16string& record_;
    std::size_t i_ = 0;
    bool switchOpen_ = false;
    bool switchHasArgument_ = false;
    char16_t switchChar_ = 0;
    std::size_t switchStart_ = 0;
};

// A target or location: quoted in either quote, or up to a blank; a doubled backslash is one.
std::u16string ReadLinkArgument(std::u16string_view s, std::size_t& i)
{
    std::u16string out;
    char16_t quote = 0;
    if (i < s.size() && (s[i] == u'"' || s[i] == u'\''))
        quote = s[i++];
    while (i < s.size()) {
        const char16_t c = s[i];
        if (quote != 0 ? c == quote : (c == u' ' || c == u'\t'))
            break;
        ++i;
        if (c == u'\\' && i < s.size() && s[i] == u'\\')
            ++i;
        out.push_back(c);
    }
    if (quote != 0 && i < s.size())
        ++i;
    return out;
}

// A \l switch at i, standing alone.
bool IsLocationSwitch(std::u16string_view s, std::size_t i)
{
    return i + 1 < s.size() && s[i] == u'\\' && (s[i + 1] == u'l' || s[i + 1] == u'L') &&
           (i + 2 == s.size() || s[i + 2] == u' ' || s[i + 2] == u'\t' || s[i + 2] == u'"' ||
            s[i + 2] == u'\'');
}

} // namespace

std::u16string BuildFieldRecord(FieldId number, std::u16string_view instruction, const CFFieldData* formData)
{
    std::u16string record(FieldName(number));
    record.push_back(u'\0');
    if (IsFormField(number)) {
        if (formData != nullptr)
            AppendFormFieldData(*formData, number, record);
    } else {
        Tokeniser(instruction, record).Run();
    }
    record.push_back(u'\0');
    return record;
}

std::u16string QuoteSafeArgument(std::u16string_view text, ArgumentKind kind)
{
    std::u16string out;
    out.reserve(text.size());
    for (const char16_t c : text) {
        if (c != u'"')
            out.push_back(c);
        else if (kind == ArgumentKind::LinkTarget)
            out += u"%22";
    }
    return out;
}

HyperlinkInstruction ParseHyperlinkInstruction(std::u16string_view arguments)
{
    HyperlinkInstruction link;
    std::size_t i = SkipBlanks(arguments, 0);
    // A link into the document alone names no target: its first word is the switch.
    if (!IsLocationSwitch(arguments, i)) {
        link.target = ReadLinkArgument(arguments, i);
        i = SkipBlanks(arguments, i);
    }
    if (IsLocationSwitch(arguments, i)) {
        i = SkipBlanks(arguments, i + 2);
        link.location = ReadLinkArgument(arguments, i);
    }
    return link;
}
