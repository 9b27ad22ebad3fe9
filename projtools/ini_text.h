// A profile (INI) file held in memory: read once, looked up key by key,
// changed key by key and written back once. Lookups and changes follow the
// rules of the platform's private-profile calls (platform/base/ini.h), so
// that a series of Set calls followed by one write gives the bytes the same
// series of WritePrivateProfileString calls gives.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace projtools {

class IniText {
 public:
  // The file's text; empty for a missing file.
  explicit IniText(std::string text);
  IniText(const IniText&) = delete;
  IniText& operator=(const IniText&) = delete;

  // The value of a key (blanks cut, one pair of quotes removed); nullopt
  // when the section or key is missing or the key's line has no '='.
  std::optional<std::string_view> Get(std::string_view section, std::string_view key) const;
  // Replaces the key's value in place, or adds the key after the last key
  // of its section, or adds the section at the end.
  void Set(std::string_view section, std::string_view key, std::string_view value);
  // The file's text after the changes.
  std::string Text() const;

 private:
  enum class Kind : unsigned char { Blank, Comment, Section, Key };
  struct Line {
    std::string text;  // without its line ending
    Kind kind = Kind::Blank;
    std::string name;
    std::string value;
    bool has_value = false;
  };
  static Line Classify(std::string text);
  long FindSection(std::string_view section) const;
  std::size_t SectionEnd(long header) const;

  std::vector<Line> lines_;
  bool crlf_ = false;
  long writes_ = 0;
};

}  // namespace projtools
