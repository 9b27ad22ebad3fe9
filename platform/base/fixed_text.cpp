#include "platform/base/fixed_text.h"

#include <algorithm>
#include <cstring>

namespace plat {

std::size_t CopyToField(char* out, std::size_t width, std::string_view text) {
  if (out == nullptr || width == 0) return 0;
  std::size_t n = std::min(text.size(), width - 1);
  if (n > 0) {
    if (const void* nul = std::memchr(text.data(), '\0', n)) n = static_cast<const char*>(nul) - text.data();
    std::memcpy(out, text.data(), n);
  }
  std::memset(out + n, 0, width - n);
  return n;
}

std::size_t CopyToField(char* out, std::size_t width, const char* text, std::size_t text_width) {
  if (text == nullptr) return CopyToField(out, width, std::string_view());
  // Look no further than the field can take: the text may be longer than
  // the field and lack a NUL within the bytes that matter.
  const std::size_t limit = width == 0 ? 0 : std::min(text_width, width - 1);
  return CopyToField(out, width, std::string_view(text, ::strnlen(text, limit)));
}

std::string FieldText(const char* field, std::size_t width) {
  if (field == nullptr) return {};
  return std::string(field, ::strnlen(field, width));
}

std::string TextBeforeControl(const char* text, std::size_t max_chars) {
  std::string out;
  if (text == nullptr) return out;
  for (std::size_t i = 0; i < max_chars; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < ' ') break;
    out.push_back(static_cast<char>(c));
  }
  return out;
}

}  // namespace plat
