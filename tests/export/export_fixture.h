// Runs an export as QZ_Export does (the converter inside the conversion guard) and opens the
// package it produced.
#pragma once

#include "support/host_stream_builder.h"

#include "platform/memory.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct ExportedPackage
{
    std::uint16_t result = 0xFFFF;
    std::uint32_t size = 0;
    std::vector<std::uint8_t> archive;
    // Entry name to its bytes, as UTF-8 text.
    std::map<std::string, std::string> parts;

    bool Has(const std::string& name) const { return parts.count(name) != 0; }
    // The entry's text; a test failure (and empty text) when it is missing.
    const std::string& Part(const std::string& name) const;
    const std::string& Document() const { return Part("word/document.xml"); }
};

// The export of the export entry point: its result, and the five arguments as given.
std::uint16_t RunExportGuarded(platform::MemoryHandle stream, platform::FileHandle file,
                               platform::MemoryHandle* outputHandle, void* options,
                               std::uint32_t* outputSize);

// Exports the bytes into a new memory handle and opens the archive it holds.
ExportedPackage ExportToMemory(const std::vector<std::uint8_t>& stream, void* options = nullptr);
inline ExportedPackage ExportToMemory(const BuiltHostStream& stream, void* options = nullptr)
{
    return ExportToMemory(stream.bytes, options);
}

// Opens an archive's entries; false when it is no archive or an entry cannot be read.
bool OpenArchive(const std::vector<std::uint8_t>& archive, std::map<std::string, std::string>& parts);

// The text between the first start tag of `element` (such as "w:body") and its end tag; empty
// when the element is missing.
std::string ElementText(const std::string& xml, const std::string& element);
// How many start tags of `element` the text holds (empty elements included).
int CountElements(const std::string& xml, const std::string& element);

// A stream of the given paragraphs in one block, without sections.
HostStreamBuilder BlockOf(std::initializer_list<std::u16string_view> paragraphs);
// The same with one plain section.
HostStreamBuilder OneBlock(std::initializer_list<std::u16string_view> paragraphs);
