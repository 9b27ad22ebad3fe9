/*
 * Converts text between cp1252 and UTF-8 by way of Unicode code points, and classifies, case-maps
 * and compares single cp1252 bytes. Outwards, a byte becomes a code point by range or through the
 * 32-entry table and is then encoded. Inwards, one strict decoder reads a sequence at a time and
 * the same table is searched backwards. The validity test runs on that decoder too, so it accepts
 * just the text that converts without a decoding failure. No function keeps state or asks the
 * locale, and case mapping is byte for byte, so it leaves lengths unchanged.
 */
#include "platform/base/cp1252.h"

namespace plat {
namespace {

// Code points of the bytes 0x80 to 0x9F; the undefined five map to
// themselves (C1 controls).
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98
};

// The caller passes code points of cp1252 bytes, at most 0x2122, so the text grows to three bytes
// per character at the most. For example 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Decodes one UTF-8 sequence at s[i]; advances i. -1 for an invalid
// sequence (i then advances by one byte).
long DecodeUtf8(std::string_view s, std::size_t& i) {
  // Plain char may be signed; without the cast, bytes from 0x80 up could turn negative and fail
  // the range tests below.
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b0 = byte(i);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int len;
  char32_t cp;
  char32_t min;
  // C0 and C1 are left out because they could only begin two-byte forms of ASCII. Stray
  // continuation bytes (80 to BF) reach the final else.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2; cp = b0 & 0x1F; min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3; cp = b0 & 0x0F; min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4; cp = b0 & 0x07; min = 0x10000;
  } else {
    ++i;
    return -1;
  }
  // This has to come before the loop, which reads len - 1 bytes past the lead without checking the
  // end.
  if (i + static_cast<std::size_t>(len) > s.size()) {
    ++i;
    return -1;
  }
  for (int k = 1; k < len; ++k) {
    unsigned char b = byte(i + static_cast<std::size_t>(k));
    if ((b & 0xC0) != 0x80) {
      ++i;
      return -1;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // Refuses overlong forms, surrogates and values past Unicode's end: E0 80 80 gives 0, below min
  // 0x800, and F4 90 80 80 gives 0x110000.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return -1;
  }
  i += static_cast<std::size_t>(len);
  return static_cast<long>(cp);
}

}  // namespace

char32_t Cp1252ToCodePoint(unsigned char byte) {
  if (byte >= 0x80 && byte < 0xA0) return kHigh[byte - 0x80];
  return byte;
}

// The undefined five are found in the table as themselves, so 0x81 returns 0x81, while U+0080 is
// in neither range nor table and returns -1.
int CodePointToCp1252(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int k = 0; k < 32; ++k) {
    if (kHigh[k] == cp) return 0x80 + k;
  }
  return -1;
}

std::string Cp1252ToUtf8(std::string_view cp1252) {
  std::string out;
  out.reserve(cp1252.size() + cp1252.size() / 4);
  for (char c : cp1252) AppendUtf8(out, Cp1252ToCodePoint(static_cast<unsigned char>(c)));
  return out;
}

std::string Utf8ToCp1252(std::string_view utf8, char replacement) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    // A failed decode moves on by one byte, so a cut-off E2 82 yields two replacements, and a good
    // character after a bad lead byte is kept.
    long cp = DecodeUtf8(utf8, i);
    int b = cp < 0 ? -1 : CodePointToCp1252(static_cast<char32_t>(cp));
    out.push_back(b < 0 ? replacement : static_cast<char>(b));
  }
  return out;
}

bool IsValidUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    if (DecodeUtf8(bytes, i) < 0) return false;
  }
  return true;
}

std::string DisplayUtf8(std::string_view bytes) {
  return IsValidUtf8(bytes) ? std::string(bytes) : Cp1252ToUtf8(bytes);
}

bool IsDigit1252(unsigned char c) { return c >= '0' && c <= '9'; }

bool IsLetter1252(unsigned char c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  if (c >= 0xC0) return c != 0xD7 && c != 0xF7;
  switch (c) {
    case 0x83:  // f hook
    case 0x88:  // modifier circumflex
    case 0x8A: case 0x8C: case 0x8E:  // S caron, OE, Z caron
    case 0x9A: case 0x9C: case 0x9E: case 0x9F:  // their small forms, Y diaeresis
    case 0xAA: case 0xB5: case 0xBA:  // feminine ordinal, micro, masculine ordinal
      return true;
    default:
      return false;
  }
}

unsigned char ToUpper1252(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 0x20);
  // 0xDF has no capital here and stays as it is. 0xFF needs its own case below, since subtracting
  // 0x20 would give 0xDF.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 0x20);
  switch (c) {
    case 0x9A: return 0x8A;  // š
    case 0x9C: return 0x8C;  // œ
    case 0x9E: return 0x8E;  // ž
    case 0xFF: return 0x9F;  // ÿ
    default: return c;
  }
}

unsigned char ToLower1252(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 0x20);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 0x20);
  switch (c) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: return c;
  }
}

void MakeUpper1252(std::string& s) {
  for (char& c : s) c = static_cast<char>(ToUpper1252(static_cast<unsigned char>(c)));
}

void MakeLower1252(std::string& s) {
  for (char& c : s) c = static_cast<char>(ToLower1252(static_cast<unsigned char>(c)));
}

// Folding to lower case decides the order of the signs between the two ASCII alphabets: '_' (0x5F)
// sorts before 'A', which is compared as 0x61. When one text is a prefix of the other, the shorter
// comes first.
int CompareNoCase1252(std::string_view a, std::string_view b) {
  std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    int x = ToLower1252(static_cast<unsigned char>(a[i]));
    int y = ToLower1252(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace plat
