#include "platform/base/ini.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <string_view>

#include "platform/base/cp1252.h"
#include "platform/base/file.h"
#include "platform/base/numbers.h"
#include "platform/base/paths.h"

namespace plat {
namespace {

std::mutex g_iniMutex;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

enum class LineKind { Blank, Comment, Section, Key };

// One line of the file, as views into the file's text (or into text kept
// alongside for lines a write adds).
struct Line {
  std::string_view text;  // without the line ending
  LineKind kind = LineKind::Blank;
  std::string_view name;   // section or key name, trimmed
  std::string_view value;  // key value, trimmed and unquoted
  bool hasValue = false;
};

Line Classify(std::string_view text) {
  Line line;
  line.text = text;
  std::string_view t = Trim(text);
  if (t.empty()) {
    line.kind = LineKind::Blank;
  } else if (t.front() == ';') {
    line.kind = LineKind::Comment;
  } else if (t.front() == '[') {
    line.kind = LineKind::Section;
    std::string_view name = t.substr(1);
    auto close = name.find(']');
    if (close != std::string_view::npos) name = name.substr(0, close);
    line.name = Trim(name);
  } else {
    line.kind = LineKind::Key;
    auto eq = t.find('=');
    if (eq == std::string_view::npos) {
      line.name = t;
    } else {
      line.name = Trim(t.substr(0, eq));
      std::string_view v = Trim(t.substr(eq + 1));
      if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
      line.value = v;
      line.hasValue = true;
    }
  }
  return line;
}

bool SameName(std::string_view a, std::string_view b) { return a.size() == b.size() && CompareNoCase1252(a, b) == 0; }

// Not movable: its lines are views into its own strings.
struct IniFile {
  IniFile() = default;
  IniFile(const IniFile&) = delete;
  IniFile& operator=(const IniFile&) = delete;

  std::string content;            // the file as read
  std::deque<std::string> added;  // text of lines a write adds or changes (stable)
  std::vector<Line> lines;
  bool crlf = false;

  // A line with text owned by the file object.
  Line Own(std::string text) {
    added.push_back(std::move(text));
    return Classify(added.back());
  }
};

std::string FilePath(const char* file) { return NormalizeSeparators(file ? file : ""); }

void Load(const std::string& path, IniFile& ini) {
  if (path.empty()) return;
  auto content = ReadWholeFile(path);
  if (!content) return;
  ini.content = std::move(*content);
  std::string_view text = ini.content;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // UTF-8 byte order mark
  auto firstEol = text.find('\n');
  ini.crlf = firstEol != std::string_view::npos && firstEol > 0 && text[firstEol - 1] == '\r';
  ini.lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  while (!text.empty()) {
    auto eol = text.find('\n');
    std::string_view raw = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    ini.lines.push_back(Classify(raw));
  }
}

// Index of the first section header of that name; -1 when none.
long FindSection(const IniFile& ini, std::string_view section) {
  for (std::size_t i = 0; i < ini.lines.size(); ++i) {
    if (ini.lines[i].kind == LineKind::Section && SameName(ini.lines[i].name, section)) return static_cast<long>(i);
  }
  return -1;
}

// One past the last line of the section that starts at `header`.
std::size_t SectionEnd(const IniFile& ini, long header) {
  std::size_t i = static_cast<std::size_t>(header) + 1;
  while (i < ini.lines.size() && ini.lines[i].kind != LineKind::Section) ++i;
  return i;
}

long FindKey(const IniFile& ini, long header, std::string_view key) {
  std::size_t end = SectionEnd(ini, header);
  for (std::size_t i = static_cast<std::size_t>(header) + 1; i < end; ++i) {
    if (ini.lines[i].kind == LineKind::Key && SameName(ini.lines[i].name, key)) return static_cast<long>(i);
  }
  return -1;
}

std::vector<std::string> SectionNames(const IniFile& ini) {
  std::vector<std::string> names;
  for (const Line& l : ini.lines) {
    if (l.kind != LineKind::Section) continue;
    bool seen = std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameName(n, l.name); });
    if (!seen) names.emplace_back(l.name);
  }
  return names;
}

std::vector<std::string> KeyNames(const IniFile& ini, long header) {
  std::vector<std::string> names;
  std::size_t end = SectionEnd(ini, header);
  for (std::size_t i = static_cast<std::size_t>(header) + 1; i < end; ++i) {
    const Line& l = ini.lines[i];
    if (l.kind != LineKind::Key) continue;
    bool seen = std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameName(n, l.name); });
    if (!seen) names.emplace_back(l.name);
  }
  return names;
}

bool Save(const std::string& path, const IniFile& ini) {
  std::string_view eol = ini.crlf ? "\r\n" : "\n";
  std::string out;
  out.reserve(ini.content.size() + 256);
  for (const Line& l : ini.lines) {
    out += l.text;
    out += eol;
  }
  return WriteFileAtomically(path, out) == FileStatus::Ok;
}

// Reading one value: a scan of the text without building the line list.
std::optional<std::string> FindValue(std::string_view text, std::string_view section, std::string_view key) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  bool inSection = false;
  bool sectionSeen = false;
  while (!text.empty()) {
    auto eol = text.find('\n');
    std::string_view raw = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    Line l = Classify(raw);
    if (l.kind == LineKind::Section) {
      if (inSection) return std::nullopt;  // only the first section of the name counts
      inSection = !sectionSeen && SameName(l.name, section);
      sectionSeen = sectionSeen || inSection;
    } else if (inSection && l.kind == LineKind::Key && SameName(l.name, key)) {
      if (!l.hasValue) return std::nullopt;
      return std::string(l.value);
    }
  }
  return std::nullopt;
}

// Copies a double-NUL-terminated list; returns Win32's count (the bytes
// copied without the final NUL; size-2 when the list was cut).
DWORD CopyList(const std::vector<std::string>& items, char* buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  if (size < 2) {
    buffer[0] = '\0';
    return 0;
  }
  std::string all;
  for (const std::string& item : items) {
    all += item;
    all += '\0';
  }
  if (all.size() + 1 <= size) {
    std::memcpy(buffer, all.data(), all.size());
    buffer[all.size()] = '\0';
    if (all.empty()) buffer[1] = '\0';
    return static_cast<DWORD>(all.size());
  }
  std::memcpy(buffer, all.data(), size - 2);
  buffer[size - 2] = '\0';
  buffer[size - 1] = '\0';
  return size - 2;
}

DWORD CopyValue(std::string_view value, char* buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  std::size_t n = std::min<std::size_t>(value.size(), size - 1);
  std::memcpy(buffer, value.data(), n);
  buffer[n] = '\0';
  return static_cast<DWORD>(n);
}

}  // namespace

std::optional<int> ParseProfileInt(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ') ++i;
  if (i >= text.size()) return std::nullopt;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') {
    negative = text[i] == '-';
    ++i;
  }
  unsigned base = 10;
  if (i + 1 < text.size() && text[i] == '0') {
    char p = text[i + 1];
    if (p == 'x' || p == 'X') base = 16;
    else if (p == 'o' || p == 'O') base = 8;
    else if (p == 'b' || p == 'B') base = 2;
    if (base != 10) i += 2;
  }
  std::uint32_t value = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    unsigned digit;
    if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
    else break;
    if (digit >= base) break;
    value = value * base + digit;  // wraps modulo 2^32 as Win32 does
  }
  if (negative) value = 0u - value;
  return static_cast<int>(value);
}

std::optional<std::string> GetProfileValue(const char* section, const char* key, const char* file) {
  if (!section || !key) return std::nullopt;
  std::string path = FilePath(file);
  if (path.empty()) return std::nullopt;
  std::lock_guard lock(g_iniMutex);
  auto content = ReadWholeFile(path);
  if (!content) return std::nullopt;
  return FindValue(*content, Trim(section), Trim(key));
}

std::string GetProfileString(const char* section, const char* key, const char* defaultValue, const char* file) {
  if (auto v = GetProfileValue(section, key, file)) return *v;
  std::string_view def = defaultValue ? defaultValue : "";
  while (!def.empty() && IsBlank(def.back())) def.remove_suffix(1);
  return std::string(def);
}

int GetProfileInt(const char* section, const char* key, int defaultValue, const char* file) {
  auto v = GetProfileValue(section, key, file);
  if (!v) return defaultValue;
  return ParseProfileInt(*v).value_or(defaultValue);
}

bool WriteProfileString(const char* section, const char* key, const char* value, const char* file) {
  if (!section) return true;  // Win32: flush the cache
  std::string path = FilePath(file);
  if (path.empty()) return false;
  std::lock_guard lock(g_iniMutex);
  IniFile ini;
  Load(path, ini);
  std::string_view sectionName = Trim(section);
  long header = FindSection(ini, sectionName);
  if (!key) {
    // Delete the section: its header and every line up to the next one.
    if (header < 0) return true;
    std::size_t end = SectionEnd(ini, header);
    ini.lines.erase(ini.lines.begin() + header, ini.lines.begin() + static_cast<long>(end));
    return Save(path, ini);
  }
  std::string_view keyName = Trim(key);
  long k = header < 0 ? -1 : FindKey(ini, header, keyName);
  if (!value) {
    if (k < 0) return true;
    ini.lines.erase(ini.lines.begin() + k);
    return Save(path, ini);
  }
  if (k >= 0) {
    Line& line = ini.lines[static_cast<std::size_t>(k)];
    line = ini.Own(std::string(line.name) + "=" + value);  // keeps the key's own spelling
  } else if (header >= 0) {
    std::size_t end = SectionEnd(ini, header);
    std::size_t at = static_cast<std::size_t>(header) + 1;
    for (std::size_t i = at; i < end; ++i) {
      if (ini.lines[i].kind == LineKind::Key) at = i + 1;
    }
    ini.lines.insert(ini.lines.begin() + static_cast<long>(at), ini.Own(std::string(keyName) + "=" + value));
  } else {
    ini.lines.push_back(ini.Own("[" + std::string(sectionName) + "]"));
    ini.lines.push_back(ini.Own(std::string(keyName) + "=" + value));
  }
  return Save(path, ini);
}

bool WriteProfileInt(const char* section, const char* key, int value, const char* file) {
  return WriteProfileString(section, key, FormatC("%d", value).c_str(), file);
}

std::vector<std::string> GetProfileSectionNames(const char* file) {
  std::lock_guard lock(g_iniMutex);
  IniFile ini;
  Load(FilePath(file), ini);
  return SectionNames(ini);
}

std::vector<std::string> GetProfileKeys(const char* section, const char* file) {
  if (!section) return {};
  std::lock_guard lock(g_iniMutex);
  IniFile ini;
  Load(FilePath(file), ini);
  long header = FindSection(ini, Trim(section));
  if (header < 0) return {};
  return KeyNames(ini, header);
}

}  // namespace plat

DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                              DWORD size, const char* file) {
  if (!buffer || size == 0) return 0;
  if (!section) return plat::CopyList(plat::GetProfileSectionNames(file), buffer, size);
  if (!key) {
    std::vector<std::string> keys = plat::GetProfileKeys(section, file);
    if (keys.empty()) {
      // Win32 copies the default when the section is missing or empty.
      std::string def = plat::GetProfileString(nullptr, nullptr, defaultValue, nullptr);
      return plat::CopyValue(def, buffer, size);
    }
    return plat::CopyList(keys, buffer, size);
  }
  return plat::CopyValue(plat::GetProfileString(section, key, defaultValue, file), buffer, size);
}

int GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* file) {
  return plat::GetProfileInt(section, key, defaultValue, file);
}

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file) {
  return plat::WriteProfileString(section, key, value, file) ? TRUE : FALSE;
}

DWORD GetPrivateProfileSection(const char* section, char* buffer, DWORD size, const char* file) {
  if (!buffer || size == 0) return 0;
  std::vector<std::string> lines;
  if (section) {
    std::lock_guard lock(plat::g_iniMutex);
    plat::IniFile ini;
    plat::Load(plat::FilePath(file), ini);
    long header = plat::FindSection(ini, plat::Trim(section));
    if (header >= 0) {
      std::size_t end = plat::SectionEnd(ini, header);
      for (std::size_t i = static_cast<std::size_t>(header) + 1; i < end; ++i) {
        const plat::Line& l = ini.lines[i];
        if (l.kind != plat::LineKind::Key) continue;
        lines.emplace_back(l.name);
        if (l.hasValue) lines.back().append("=").append(l.value);
      }
    }
  }
  return plat::CopyList(lines, buffer, size);
}

DWORD GetPrivateProfileSectionNames(char* buffer, DWORD size, const char* file) {
  return GetPrivateProfileString(nullptr, nullptr, nullptr, buffer, size, file);
}
