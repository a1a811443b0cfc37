// Part names, link targets and relationship ids.
#include "package/opc/package.h"

#include <algorithm>
#include <atomic>

namespace {

// The one state shared by all conversions: relationship numbers keep growing for the life of the
// process, so ids stay unique from one conversion to the next.
std::atomic<std::uint32_t> gRelationshipCounter{0};

constexpr std::u16string_view kPackageRoot = u"/";

} // namespace

std::uint32_t NextRelationshipId()
{
    std::uint32_t next = gRelationshipCounter.fetch_add(1, std::memory_order_relaxed) + 1;
    // 0 means "no id" everywhere; a counter that wrapped around skips it.
    if (next == 0)
        next = gRelationshipCounter.fetch_add(1, std::memory_order_relaxed) + 1;
    return next;
}

std::u16string MakeRelationshipId(std::uint32_t number)
{
    char16_t digits[10];
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char16_t>(u'0' + number % 10);
        number /= 10;
    } while (number != 0);
    std::u16string id = u"rId";
    id.append(count < 5 ? 5 - count : 0, u'0');
    while (count > 0)
        id += digits[--count];
    return id;
}

// ---- CFRIdOwner ----

void CFRIdOwner::SetId(std::uint32_t id, std::size_t index)
{
    if (index >= ids_.size())
        throw ErrBadIDIndex{};
    ids_[index] = id;
}

std::uint32_t CFRIdOwner::GetId(std::size_t index) const
{
    if (index >= ids_.size())
        throw ErrBadIDIndex{};
    return ids_[index];
}

void CFRIdOwner::ClearIds()
{
    if (ids_.empty())
        throw ErrBadIDCount{};
    std::fill(ids_.begin(), ids_.end(), 0u);
}

// ---- CFUri ----

CFUri CFUri::PackageRoot()
{
    // Set directly: as an external name "/" would be taken for a host name and get "http://".
    CFUri root(Kind::External);
    root.fullName_.push_back(u'/');
    return root;
}

void CFUri::Set(std::u16string_view text)
{
    fullName_.assign(text);
    if (kind_ == Kind::External) {
        if (text.find(u':') == 1) {
            fullName_.insert(0, u"file:///"); // a drive letter
        } else if (text.find(u'\\') == std::u16string_view::npos &&
                   text.find(u"://") == std::u16string_view::npos &&
                   text.find(u'@') == std::u16string_view::npos) {
            fullName_.insert(0, u"http://");
        }
    }

    if (text == kPackageRoot) {
        fileName_.clear();
        folder_.clear();
        return;
    }
    const std::size_t lastSlash = text.rfind(u'/');
    const std::size_t lastDot = text.rfind(u'.');
    // A dot in a folder name with none in the file name leaves both as they were.
    if (text.size() >= 5 && lastSlash != std::u16string_view::npos &&
        (lastDot == std::u16string_view::npos || lastDot > lastSlash)) {
        fileName_.assign(text.substr(lastSlash + 1));
        folder_.assign(text.substr(0, lastSlash + 1));
    }
}

namespace {

std::u16string WithoutLeadingSlash(const std::u16string& name)
{
    if (name.size() > 1 && name[0] == u'/')
        return name.substr(1);
    return {};
}

} // namespace

std::u16string CFUri::GetName() const
{
    return WithoutLeadingSlash(fullName_);
}

std::u16string CFUri::GetFolder() const
{
    return WithoutLeadingSlash(folder_);
}

std::u16string CFUri::MakeTarget(const CFUri& source, const CFUri& target, TargetMode mode)
{
    const std::u16string_view base =
        source.fullName_ == kPackageRoot ? kPackageRoot : std::u16string_view(source.folder_);
    if (base.empty())
        return {};
    std::u16string_view result;
    if (mode == TargetMode::External) {
        result = target.fullName_;
    } else if (mode == TargetMode::Internal) {
        const std::u16string_view name(target.fullName_);
        if (name.starts_with(base))
            result = name.substr(base.size());
    }
    if (result.empty())
        return {};
    return ReplaceAll(u" ", u"%20", result);
}

std::u16string ReplaceAll(std::u16string_view searched, std::u16string_view replacement,
                          std::u16string_view text)
{
    if (searched.empty())
        return std::u16string(text);
    std::u16string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t at = text.find(searched); at != std::u16string_view::npos;
         at = text.find(searched, from)) {
        out.append(text.substr(from, at - from));
        out.append(replacement);
        from = at + searched.size();
    }
    out.append(text.substr(from));
    return out;
}
