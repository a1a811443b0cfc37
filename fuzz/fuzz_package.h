// The check that both conversion targets make of an exported package: it must be one that the
// filter itself reads, every entry coming out with its checksum right and every XML part
// well-formed.
#pragma once

#include "fuzz_docx.h"

#include "package/zip/zip_package.h"
#include "platform/xml/sax_reader.h"

#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>
#include <vector>

namespace fuzz {

// Each callback answers true, so this handler never ends a parse early: the result tells only
// whether the reader got through the whole part.
class IgnoringHandler : public platform::SaxHandler
{
public:
    bool StartElement(const platform::SaxName&, const platform::SaxAttributes&) override { return true; }
    bool EndElement(const platform::SaxName&) override { return true; }
    bool Characters(std::u16string_view) override { return true; }
};

inline bool IsXmlPart(std::string_view name)
{
    return name.ends_with(".xml") || name.ends_with(".rels");
}

inline void CheckPackage(std::span<const std::uint8_t> archive)
{
    ZipPackage zip;
    if (!zip.Load(archive))
        Fail("the exported package is no archive the reader takes");
    if (zip.FindEntry("[Content_Types].xml") == nullptr || zip.FindEntry("word/document.xml") == nullptr)
        Fail("the exported package lacks its content types or main part");
    // One static reader serves all parts and all later calls, so any state left over from an
    // earlier part would show up here as a failed parse.
    static platform::SaxReader reader;
    IgnoringHandler ignoring;
    std::vector<std::uint8_t> bytes;
    for (const auto& [name, entry] : zip.Entries()) {
        // Each entry is read out before its name is looked at, so that images and other binary
        // parts are tested as well. The buffer is reused from entry to entry.
        if (entry.GetData(bytes) != ZipStatus::Ok)
            Fail("an exported entry does not come out again");
        if (IsXmlPart(name)) {
            const platform::SaxResult parsed = reader.Parse(bytes, ignoring);
            if (parsed.status != platform::SaxStatus::Complete) {
                // Fail is given a fixed text only, so the name of the part and the position of the
                // error go to stderr first.
                std::fprintf(stderr, "%s: line %llu column %llu: %s\n", name.c_str(),
                             static_cast<unsigned long long>(parsed.line),
                             static_cast<unsigned long long>(parsed.column), parsed.message);
                Fail("an exported XML part is not well-formed");
            }
        }
    }
}

} // namespace fuzz
