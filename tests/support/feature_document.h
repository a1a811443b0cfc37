// Documents that use every feature the conversions know, for tests that run whole conversions
// under stress (failed allocations, many threads at once) and compare their results.
//
// A new feature of the converters belongs in FeatureDocument, so that those tests reach it.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

// Text and fonts, styles, lists, a table with merged cells, a header and a footer, fields,
// a bookmark and hyperlinks, inline pictures (one of them a metafile) and a floating one, a
// text box, and an embedded object with a PNG preview.
std::vector<std::uint8_t> FeatureDocument();

// The PNG of its pictures: 2 by 2 pixels of 8-bit RGB.
std::string SmallPng();

// A few smaller documents of one feature each, in a fixed order, FeatureDocument among them.
struct NamedDocument
{
    std::string name;
    std::vector<std::uint8_t> bytes;
};
std::vector<NamedDocument> FeatureDocuments();

// The parts of an exported package, inflated, by name, with every relationship id renumbered in
// the order of its first appearance: relationship numbers grow for the life of the process, so
// two exports of the same stream differ in them alone. Empty when the bytes are no archive.
std::map<std::string, std::string> ComparablePackage(std::span<const std::uint8_t> package);
