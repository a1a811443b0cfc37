// What the package says about itself: the content types of [Content_Types].xml, the main part,
// and the relationships of the package and of the part being read.
#pragma once

#include "import/name_ids.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// One Default (key: the extension without its dot) or Override (key: the part name as written).
struct ContentTypeEntry
{
    std::u16string key;
    ContentTypeIndex type = kUnknownContentType;
};

struct RelationshipEntry
{
    std::u16string id;
    RelationshipType type = kUnknownRelationship;
    std::u16string target; // as written; "NULL" and "null" are kept as an empty target
    TargetMode mode = TargetMode::Internal;
};

// Hashes and compares UTF-16 keys without making a string of a view.
struct U16Hash
{
    using is_transparent = void;
    std::size_t operator()(std::u16string_view text) const { return std::hash<std::u16string_view>{}(text); }
};
using FirstIndexMap = std::unordered_map<std::u16string, std::size_t, U16Hash, std::equal_to<>>;

// A relationship list with an index by id; the first entry of an id is the one found.
struct RelationshipList
{
    std::vector<RelationshipEntry> entries;

    void Clear();
    void Add(RelationshipEntry entry);
    const RelationshipEntry* Find(std::u16string_view id) const;
    // The first entry of the type, or null.
    const RelationshipEntry* FindType(RelationshipType type) const;
    // The first entry of each type, in order: all that FindType needs of the list.
    RelationshipList FirstOfEachType() const;

private:
    // The index: for each id, the position + 1 of its first entry, found by the id's hash (open
    // addressing, at most half full); the ids are the entries' own.
    std::vector<std::uint32_t> slots_;
    std::size_t indexed_ = 0;
    std::size_t SlotOf(std::u16string_view id) const;
    void Grow();
};

struct PackageState
{
    std::vector<ContentTypeEntry> overrides; // in document order
    std::vector<ContentTypeEntry> defaults;
    std::vector<std::int32_t> firstOverrideOfType; // by content type: index into overrides, or -1
    FirstIndexMap defaultByExtension;

    std::u16string mainPartName;
    std::string mainArchiveName; // the main part's entry name in the archive (UTF-8, no leading "/")
    ContentTypeIndex mainContentType = kUnknownContentType;
    std::u16string relsExtension = u".rels";

    RelationshipList packageRelationships;
    RelationshipList partRelationships; // of the current part
    RelationshipList mainRelationships; // the main part's first of each type, kept while others are read
    const RelationshipEntry* currentRelationship = nullptr; // found last by FindRelationship

    std::u16string currentPart;   // the part whose relationships are current
    std::u16string currentFolder; // its folder, with the closing "/"
};
