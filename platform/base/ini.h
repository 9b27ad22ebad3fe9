// INI profile files with the Win32 private-profile semantics.
//
// Reading: a missing file, section or key gives the default; section and
// key names compare without case (cp1252); blanks around names and values
// are cut, and a value enclosed in a matching pair of quotes loses them;
// the first section of a name and the first key of a name in it count;
// lines starting with ';' are comments; LF and CRLF files read alike.
// Integers read as Win32 does: "-40" is -40, "12abc" is 12, a present
// non-numeric value is 0, an empty or missing value gives the default.
//
// Writing: creates the file (not its folder) and the section, replaces a
// value in place, appends a new key after the last key of its section,
// keeps every other line (comments, order, blank lines) as it was, and keeps
// the file's line ending (CRLF when its first line ends so, LF otherwise and
// for new files). The file is replaced atomically. A null value deletes the
// key, a null key deletes the section. Integers are written with "%d".
//
// File paths may use '\' as separator. Calls are serialised within the
// process.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/win_types.h"

// Win32 GetPrivateProfileString. Copies at most size-1 bytes plus NUL into
// `buffer` and returns the bytes copied (size-1 when the value was cut). A
// null section lists the section names, a null key the keys of the section:
// each name NUL-terminated, the list ended by a second NUL; cut lists return
// size-2. A null default is "" (trailing blanks of the default are cut).
DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                              DWORD size, const char* file);
// Win32 GetPrivateProfileInt (returned as int, so that negative values read
// as negative).
int GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* file);
// Win32 WritePrivateProfileString; TRUE on success. A null section does
// nothing and succeeds (Win32's cache flush).
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file);
// The "key=value" lines of a section, each NUL-terminated, ended by a second
// NUL; returns the bytes copied without the final NUL (size-2 when cut).
DWORD GetPrivateProfileSection(const char* section, char* buffer, DWORD size, const char* file);
// The section names, as GetPrivateProfileString with a null section.
DWORD GetPrivateProfileSectionNames(char* buffer, DWORD size, const char* file);

namespace plat {

// A profile file's text held in memory: parsed once, looked up and changed
// with the rules above, and turned back into the file's bytes once. A series
// of changes followed by Text() gives the bytes the same series of
// WritePrivateProfileString calls leaves in the file (each of those calls
// reads back what the previous one wrote). Section and key names are
// trimmed; values are kept as given. Lookups see the lines as changed (a
// value holding a line break stays one line until the next change).
class IniText {
 public:
  IniText() = default;
  // The file's bytes; empty for a missing file. A UTF-8 byte order mark is
  // dropped.
  explicit IniText(std::string_view bytes);

  // The value of a key (blanks cut, one pair of quotes removed); nullopt
  // when the section or key is missing or the key's line has no '='.
  std::optional<std::string_view> Get(std::string_view section, std::string_view key) const;
  // The section names, each once, in file order.
  std::vector<std::string> SectionNames() const;
  // The key names of a section, each once, in file order.
  std::vector<std::string> KeyNames(std::string_view section) const;
  // The key lines of a section as "key=value" (the value as Get gives it;
  // a line without '=' as its name alone).
  std::vector<std::string> SectionLines(std::string_view section) const;

  // Replaces the key's value in place (keeping the key's spelling), or adds
  // the key after the last key of its section, or adds the section and key
  // at the end.
  void Set(std::string_view section, std::string_view key, std::string_view value);
  // Removes a key; false (and no change) when there is none.
  bool RemoveKey(std::string_view section, std::string_view key);
  // Removes a section's header and every line up to the next header; false
  // (and no change) when there is none.
  bool RemoveSection(std::string_view section);

  // The file's bytes after the changes.
  std::string Text() const;

 private:
  enum class Kind : unsigned char { Blank, Comment, Section, Key };
  // A part of a line's text, so that lines move and copy without views.
  struct Span {
    std::size_t pos = 0;
    std::size_t size = 0;
  };
  struct Line {
    std::string text;  // without its line ending
    Kind kind = Kind::Blank;
    bool hasValue = false;
    Span name;   // section or key name, trimmed
    Span value;  // key value, trimmed and unquoted
    std::string_view Name() const { return std::string_view(text).substr(name.pos, name.size); }
    std::string_view Value() const { return std::string_view(text).substr(value.pos, value.size); }
  };
  static Span SpanOf(std::string_view text, std::string_view part);
  static Line Classify(std::string text);
  long FindSection(std::string_view section) const;
  std::size_t SectionEnd(long header) const;
  long FindKey(long header, std::string_view key) const;
  void ReadBack();
  template <typename Find>
  bool RemoveLines(Find find);

  std::vector<Line> lines_;
  bool crlf_ = false;
  bool readBackDue_ = false;  // a change was made since the text was read
};

// The value of a key, uncut; nullopt when the file, section or key is missing
// (or the line has no '=').
std::optional<std::string> GetProfileValue(const char* section, const char* key, const char* file);
// CWinApp::GetProfileString on a file: the value, or the default.
std::string GetProfileString(const char* section, const char* key, const char* defaultValue, const char* file);
// CWinApp::GetProfileInt on a file (the same rules as GetPrivateProfileInt).
int GetProfileInt(const char* section, const char* key, int defaultValue, const char* file);
// Writes an integer with "%d" (CWinApp::WriteProfileInt).
bool WriteProfileInt(const char* section, const char* key, int value, const char* file);
bool WriteProfileString(const char* section, const char* key, const char* value, const char* file);
std::vector<std::string> GetProfileSectionNames(const char* file);
std::vector<std::string> GetProfileKeys(const char* section, const char* file);

// The integer of a profile value as Win32 reads it: optional blanks and
// sign, "0x"/"0o"/"0b" prefixes, digits up to the first other character,
// wrapping modulo 2^32; nullopt for an empty text (the caller's default).
std::optional<int> ParseProfileInt(std::string_view text);

}  // namespace plat
