// The filter's name and version as it names itself: the export writes them as the application
// that made a package, and the import knows its own packages by them. The resource script can
// include this header for its string table: it sees the narrow macros only.
#pragma once

#define VK15_FILTER_NAME "QZ_DOX"
#define VK15_FILTER_VERSION "15.0.110.503"
#define VK15_FILTER_NAME_AND_VERSION VK15_FILTER_NAME " " VK15_FILTER_VERSION

#ifndef RC_INVOKED

#include <string_view>

inline constexpr std::u16string_view kFilterName = u"" VK15_FILTER_NAME;
inline constexpr std::u16string_view kFilterVersion = u"" VK15_FILTER_VERSION;
// As written into a package's extended properties: the name, a space and the version.
inline constexpr std::u16string_view kFilterNameAndVersion = u"" VK15_FILTER_NAME_AND_VERSION;
// What a package made by this filter's export begins its application name with.
inline constexpr std::u16string_view kFilterProducerPrefix = u"" VK15_FILTER_NAME " ";
// The id that the export gives a shape that stands on the page rather than in the text; the
// import passes over every shape whose id begins with it.
inline constexpr std::u16string_view kIgnoredShapeId = u"_qz_ignore";

#endif
