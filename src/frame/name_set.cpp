/*
 * Keeps names as slices of one string, found through an index that stores their hashes and
 * positions; nothing is built until the first Add.
 */
#include "frame/name_set.h"

#include "frame/position_index.h"

#include <cstddef>
#include <string>
#include <vector>

struct NameSet::Names
{
    struct Name
    {
        std::size_t offset = 0;
        std::size_t length = 0;
    };

    std::u16string text;
    std::vector<Name> names;
    PositionIndex<std::u16string_view> index;

    // Makes the view anew on each call, because the string may move when it grows.
    auto NameAt() const
    {
        return [this](std::size_t position) {
            return std::u16string_view(text).substr(names[position].offset, names[position].length);
        };
    }
};

NameSet::NameSet() = default;
NameSet::NameSet(NameSet&&) noexcept = default;
NameSet& NameSet::operator=(NameSet&&) noexcept = default;
NameSet::~NameSet() = default;

bool NameSet::Add(std::u16string_view name)
{
    if (names_ == nullptr)
        names_ = std::make_unique<Names>();
    Names& set = *names_;
    // The position given is the one that the new name takes just below.
    if (!set.index.Add(name, set.names.size(), set.NameAt()).second)
        return false;
    set.names.push_back({set.text.size(), name.size()});
    set.text.append(name);
    return true;
}
