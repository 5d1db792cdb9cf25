#pragma once
// Turns the bytes of a text file into UTF-8 lines: one rule for every file system of the panel.

#include <cstddef>
#include <string>
#include <string_view>

namespace pressidor {

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// The Windows-1252 bytes as UTF-8; the five bytes the code page leaves undefined become U+0081 and so on,
// as Windows itself maps them.
std::string Windows1252ToUtf8(std::string_view bytes);

// The file's text as UTF-8: kept when it is valid UTF-8 (a leading byte order mark dropped), decoded from
// Windows-1252 otherwise.
std::string DecodeText(std::string_view bytes);

// The line of the text that starts at pos, without its end, and pos moved past that end; false when pos is at
// the end of the text. CR LF, a lone CR or a lone LF each end a line; a last line without an end counts, and
// an end at the very end of the text opens no further line.
bool NextLine(std::string_view text, std::size_t& pos, std::string& line);

}  // namespace pressidor
