// Link targets: where absolute targets are moved (the host's link base) and what relative ones
// are resolved against (the document's own location). The filter only rewrites targets; it
// never opens one.
#include "import/cf_import.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kFolderOfBase = ParseFolder | ParseKeepLastSegment;

bool IsFilePath(LinkKind kind)
{
    return kind == LinkKind::DrivePath || kind == LinkKind::UncPath;
}

std::u16string_view Slice(const std::u16string& text, std::uint32_t start, std::uint32_t length)
{
    if (start > text.size())
        return {};
    return std::u16string_view(text).substr(start, length);
}

// The form in which every target leaves: a file URL of a drive or UNC path becomes that path,
// and a file path takes backslashes. `record` describes `target` as it now stands.
void FinishTarget(std::u16string& target, const LinkRecord& record, std::uint32_t options,
                  std::u16string& scratch)
{
    LinkKind kind = record.kind;
    if (kind == LinkKind::Url && (record.flags & kLinkFileScheme) != 0 &&
        record.fileKind != LinkFileKind::None) {
        // The record may describe the base that the target was built on; the target's own path
        // start is what matters here.
        LinkRecord own;
        scratch.assign(target);
        ParseLink(scratch, own, 0);
        if (own.kind == LinkKind::Url && own.fileKind != LinkFileKind::None) {
            kind = FileUrlToPath(scratch, own);
            target.swap(scratch);
        }
    }
    if (kind == LinkKind::DrivePath && (options & kResolveDecodeDrivePath) != 0)
        PercentDecode(target);
    if (IsFilePath(kind))
        std::replace(target.begin(), target.end(), u'/', u'\\');
}

} // namespace

void CFImport::InitBasePath()
{
    LinkBases& bases = fields_.links;
    // The host's own folders may hold a "#" in a name.
    constexpr std::uint32_t kHostFolder = kFolderOfBase | ParseHashInFilePath;

    bases.linkBase = run_.linkBasePath;
    ParseLink(bases.linkBase, bases.linkBaseRecord, kHostFolder);
    if (bases.linkBaseRecord.kind == LinkKind::None)
        bases.linkBase.clear();

    LinkRecord& record = bases.documentBaseRecord;
    bases.documentBase = run_.documentPath;
    ParseLink(bases.documentBase, record, kHostFolder);
    if (record.kind == LinkKind::None) {
        bases.documentBase = HyperlinkBase();
        ParseLink(bases.documentBase, record, kFolderOfBase);
    }
    if (record.kind == LinkKind::None) {
        bases.documentBase = run_.fallbackPath;
        ParseLink(bases.documentBase, record, ParseFolder | ParseHashInFilePath);
    }
    if (record.kind == LinkKind::None) {
        bases.documentBase.clear();
        return;
    }

    // The host learns the folder as a path of its own where it is one.
    std::u16string path = bases.documentBase;
    const LinkKind kind = FileUrlToPath(path, record);
    if (path.empty())
        return;
    if (IsFilePath(kind))
        std::replace(path.begin(), path.end(), u'/', u'\\');
    settings_.SetPath(path);
}

std::uint32_t CFImport::ResolveLinkTarget(std::u16string& target, std::uint32_t options)
{
    LinkBases& bases = fields_.links;
    std::u16string& rebuilt = bases.scratch;
    LinkRecord link;
    ParseLink(target, link, options & ~kResolveDecodeDrivePath);
    const LinkRecord* result = &link;

    switch (link.kind) {
    case LinkKind::None:
        target.clear();
        return 0;
    case LinkKind::DrivePath:
    case LinkKind::UncPath:
    case LinkKind::Url: {
        // A target from another machine is looked for in the host's link base, by its last
        // segment. A mail address or the like is no place and stays.
        if ((link.flags & kLinkOpaque) != 0 || bases.linkBase.empty())
            break;
        rebuilt.assign(bases.linkBase);
        if (link.pathStart != 0 && link.pathLength != 0 && link.pathStart <= target.size()) {
            const std::u16string_view path = Slice(target, link.pathStart, link.pathLength);
            const std::size_t slash = path.rfind(u'/');
            const std::size_t segment = link.pathStart + (slash == std::u16string_view::npos ? 0 : slash + 1);
            rebuilt.append(std::u16string_view(target).substr(segment));
        }
        target.swap(rebuilt);
        result = &bases.linkBaseRecord;
        break;
    }
    case LinkKind::Relative: {
        if (bases.documentBase.empty()) {
            std::replace(target.begin(), target.end(), u'/', u'\\');
            return static_cast<std::uint32_t>(target.size());
        }
        const std::u16string& base = bases.documentBase;
        const LinkRecord& baseRecord = bases.documentBaseRecord;
        rebuilt.clear();
        if (baseRecord.colonLength != 0) {
            rebuilt.append(Slice(base, 0, baseRecord.schemeLength));
            rebuilt.push_back(u':');
        }
        // A relative path without a host of its own: its path ends where the address does.
        const std::uint32_t pathStart = link.pathStart != 0 ? link.pathStart : 0;
        const std::u16string_view path = Slice(target, pathStart, link.addressEnd - pathStart);
        if (link.authorityMark != 0) {
            rebuilt.append(u"//");
            rebuilt.append(Slice(target, link.authorityMark + 1, link.authorityLength));
            if (link.pathStart != 0) {
                rebuilt.push_back(u'/');
                rebuilt.append(path);
            }
        } else {
            if (baseRecord.authorityMark != 0) {
                rebuilt.append(u"//");
                rebuilt.append(Slice(base, baseRecord.authorityMark + 1, baseRecord.authorityLength));
            }
            if (link.pathStart == 1) {
                // From the root of the base's host or drive.
                rebuilt.push_back(u'/');
                rebuilt.append(path);
            } else {
                std::u16string& folder = bases.folder;
                folder.assign(1, u'/');
                folder.append(Slice(base, baseRecord.pathStart, baseRecord.pathLength));
                folder.append(path);
                NormalizePath(folder);
                rebuilt.append(folder);
            }
        }
        if (link.queryStart != 0) {
            rebuilt.push_back(u'?');
            rebuilt.append(Slice(target, link.queryStart, link.queryLength));
        }
        if (link.fragmentStart != 0) {
            rebuilt.push_back(u'#');
            rebuilt.append(Slice(target, link.fragmentStart, link.fragmentLength));
        }
        target.swap(rebuilt);
        result = &baseRecord;
        break;
    }
    }
    FinishTarget(target, *result, options, rebuilt);
    return static_cast<std::uint32_t>(target.size());
}
