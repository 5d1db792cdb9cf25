// The text decoding on any bytes, against a plain UTF-8 reader and the Windows-1252 table: what is valid
// stays as it is, anything else is read as Windows-1252, the result is always valid UTF-8, and the lines
// put back together with their ends give the text again.

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/text_decoding.h"

namespace pressidor {
namespace {

// The code points of well-formed UTF-8 (RFC 3629: shortest forms, no surrogates, at most U+10FFFF); false
// for anything else.
bool PlainUtf8(const std::string& s, std::vector<char32_t>* out = nullptr) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    int n;
    char32_t cp;
    if (b0 <= 0x7F) {
      n = 1, cp = b0;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
      n = 2, cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      n = 3, cp = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      n = 4, cp = b0 & 0x07;
    } else {
      return false;
    }
    if (i + static_cast<std::size_t>(n) > s.size()) return false;
    for (int k = 1; k < n; ++k) {
      const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((b & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (b & 0x3F);
    }
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    if (out) out->push_back(cp);
    i += static_cast<std::size_t>(n);
  }
  return true;
}

// Windows-1252 as the code page chart shows it, the five undefined bytes as the C1 controls of their number.
char32_t Cp1252(unsigned char b) {
  static const char32_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  return b >= 0x80 && b <= 0x9F ? high[b - 0x80] : b;
}

}  // namespace
}  // namespace pressidor

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pressidor;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const bool valid = PlainUtf8(bytes);
  FUZZ_CHECK(IsValidUtf8(bytes) == valid, "validity");

  const std::string latin = Windows1252ToUtf8(bytes);
  std::vector<char32_t> points;
  FUZZ_CHECK(PlainUtf8(latin, &points), "Windows-1252 gave invalid UTF-8");
  FUZZ_CHECK(points.size() == bytes.size(), "one character per byte");
  for (std::size_t i = 0; i < bytes.size(); ++i)
    FUZZ_CHECK(points[i] == Cp1252(static_cast<unsigned char>(bytes[i])), "byte " + std::to_string(i));

  const std::string text = DecodeText(bytes);
  FUZZ_CHECK(PlainUtf8(text), "decoded text is not valid UTF-8");
  if (valid)
    FUZZ_CHECK(text == (bytes.rfind("\xEF\xBB\xBF", 0) == 0 ? bytes.substr(3) : bytes), "valid text changed");
  else
    FUZZ_CHECK(text == latin, "invalid text not read as Windows-1252");

  // Lines hold no line ends; each line plus the end the text has after it gives the text back.
  std::size_t pos = 0;
  std::string line, rebuilt;
  while (NextLine(text, pos, line)) {
    FUZZ_CHECK(line.find_first_of("\r\n") == std::string::npos, "a line holds a line end");
    rebuilt += line;
    const std::size_t at = rebuilt.size();
    if (at < text.size()) {
      FUZZ_CHECK(text[at] == '\r' || text[at] == '\n', "a line ends without a line end");
      const bool crlf = text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n';
      rebuilt += text.substr(at, crlf ? 2 : 1);
    }
    FUZZ_CHECK(pos == rebuilt.size(), "the position is not past the line's end");
  }
  FUZZ_CHECK(rebuilt == text, "the lines do not give the text back");
  return 0;
}
