// A set of names for the sets of a conversion that grow to hundreds of thousands of entries, such
// as the bookmark names of a document. The names stand one after another in one string, and an
// index of their hashes and positions finds them: adding one allocates nothing but the string's
// and the index's growth, and a search reads the index and the one name it points at, where a set
// of nodes reads a bucket and a node somewhere else in the heap for each.
#pragma once

#include <memory>
#include <string_view>

class NameSet
{
public:
    NameSet();
    NameSet(NameSet&&) noexcept;
    NameSet& operator=(NameSet&&) noexcept;
    NameSet(const NameSet&) = delete;
    NameSet& operator=(const NameSet&) = delete;
    ~NameSet();

    // Adds the name; false when the set held it already.
    bool Add(std::u16string_view name);

private:
    struct Names;
    std::unique_ptr<Names> names_;
};
