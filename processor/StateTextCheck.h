#pragma once

// A strict check of the text of a saved state before the framework's XML reader sees
// it. That reader is lenient and was written for trusted input: on some malformed text it
// reads past the end of the data, loops for ever or recurses without bound. What it is
// handed must therefore be a well-formed document in well-formed UTF-8, no deeper than a
// saved state can be. Everything the plug-in itself ever saved passes.
//
// Accepted: optional leading white space, an optional XML declaration, comments, then one
// element (with up to 16 distinct attributes each, in quotes, character and entity
// references, text, comments, CDATA sections and child elements, to a depth of 32). Anything after the element is not
// examined, as the reader ignores it too. The check ends at the first zero byte.
bool isWellFormedStateText (const char* text, int lengthInBytes);
