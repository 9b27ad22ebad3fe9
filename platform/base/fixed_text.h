// Text in fixed-width fields: the character arrays of file records and of
// the structures callers hand in, which hold at most width - 1 characters
// and a NUL, or (when read from a file) may lack the NUL altogether.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// Copies `text` into the field `out` of `width` bytes: at most width - 1
// characters, stopping at a NUL inside `text`, and NULs to the end of the
// field, so that no stale byte stays behind the text. Returns the number
// of characters copied. A width of 0 writes nothing.
std::size_t CopyToField(char* out, std::size_t width, std::string_view text);
// The same from a character field that holds at most `text_width` bytes
// and may lack its NUL; a null `text` gives an empty field.
std::size_t CopyToField(char* out, std::size_t width, const char* text, std::size_t text_width = SIZE_MAX);

template <std::size_t N>
std::size_t CopyToField(char (&out)[N], std::string_view text) {
  return CopyToField(out, N, text);
}
template <std::size_t N>
std::size_t CopyToField(char (&out)[N], const char* text, std::size_t text_width = SIZE_MAX) {
  return CopyToField(out, N, text, text_width);
}

// The text of a field of `width` bytes: up to its first NUL or the end of
// the field.
std::string FieldText(const char* field, std::size_t width);

// A path or name handed in as a C string: its characters up to the first
// control character (below a space), at most `max_chars` of them; empty
// for a null pointer.
std::string TextBeforeControl(const char* text, std::size_t max_chars);

}  // namespace plat
