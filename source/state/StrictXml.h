#pragma once

#include <cstddef>

namespace lowmancer
{

// True when the UTF-8 text is a plain, complete XML document of the kind Lowmancer writes: an
// optional declaration and document-type text, then one root element of nested elements with
// quoted attributes (each named once) and escaped text, all closed, at most `maximumDepth` deep
// and `maximumElements` elements in all (Lowmancer's documents hold about 33; tens of thousands of
// them would take the framework a noticeable time to apply).
// Comments and processing instructions are allowed anywhere between tags (people edit presets by
// hand, and editors add their own); CDATA and DTD declarations are not.
//
// Documents are checked with this before the framework's parser sees them: that parser accepts
// some broken documents half-read and can loop for ever on others.
bool isPlainXmlDocument(const char* text, std::size_t size, int maximumDepth = 32,
                        int maximumElements = 1000);

} // namespace lowmancer
