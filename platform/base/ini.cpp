/*
 * Parses and edits INI text while leaving the wording of untouched lines alone, with Win32-style
 * profile calls on top. IniText splits the text into classified lines, finds names by scanning
 * them, and joins the lines again in Text. The profile functions keep no parsed text between
 * calls: whoever needs the file takes g_iniMutex, loads it whole, and queries or edits it, and a
 * write saves before the lock is released. Set and RemoveLines leave readBackDue_ set, so that the
 * next edit first brings the lines to what a reload would give.
 */
#include "platform/base/ini.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string_view>
#include <utility>

#include "platform/base/cp1252.h"
#include "platform/base/file.h"
#include "platform/base/numbers.h"
#include "platform/base/paths.h"

namespace plat {
namespace {

// Held from load to save, so that two threads writing different keys cannot overwrite each other's
// change. It is not recursive: a function holding it must not call another that locks it.
std::mutex g_iniMutex;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool SameName(std::string_view a, std::string_view b) { return a.size() == b.size() && CompareNoCase1252(a, b) == 0; }

constexpr std::string_view kBom = "\xEF\xBB\xBF";  // UTF-8 byte order mark

bool EndsWithCr(std::string_view s) { return !s.empty() && s.back() == '\r'; }

// Adds a name to a list unless a name that compares equal is there.
void AddOnce(std::vector<std::string>& names, std::string_view name) {
  // The first spelling met is the one kept: "Main" followed by "MAIN" lists only "Main".
  bool seen = std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameName(n, name); });
  if (!seen) names.emplace_back(name);
}

std::string FilePath(const char* file) { return NormalizeSeparators(file ? file : ""); }

// The file as an IniText; empty when it cannot be read.
IniText LoadIni(const std::string& path) {
  if (path.empty()) return IniText();
  // A missing file counts as empty text, which lets the first write to a new path create it.
  auto content = ReadWholeFile(path);
  return content ? IniText(*content) : IniText();
}

bool SaveIni(const std::string& path, const IniText& ini) {
  return WriteFileAtomically(path, ini.Text()) == FileStatus::Ok;
}

// Copies a double-NUL-terminated list; returns Win32's count (the bytes
// copied without the final NUL; size-2 when the list was cut).
DWORD CopyList(const std::vector<std::string>& items, char* buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  // The list needs two NULs at its end; a buffer of one byte has room for an empty string only.
  if (size < 2) {
    buffer[0] = '\0';
    return 0;
  }
  std::string all;
  for (const std::string& item : items) {
    all += item;
    all += '\0';
  }
  // Example: "a" and "bc" make 5 bytes with their NULs. A size of 6 takes them all and returns 5;
  // a size of 5 takes 3 bytes ("a", NUL, "b") plus two NULs and returns 3.
  if (all.size() + 1 <= size) {
    std::memcpy(buffer, all.data(), all.size());
    buffer[all.size()] = '\0';
    // An empty list has no item NUL before the final one, so the second NUL is written here.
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
  // One byte is kept for the NUL: "abcdef" into a size of 4 gives "abc" and returns 3.
  std::size_t n = std::min<std::size_t>(value.size(), size - 1);
  std::memcpy(buffer, value.data(), n);
  buffer[n] = '\0';
  return static_cast<DWORD>(n);
}

}  // namespace

// Where `part`, a view into `text`, stands in it.
IniText::Span IniText::SpanOf(std::string_view text, std::string_view part) {
  // Offsets stay right when a Line is copied or moved, where pointers into its text would not.
  // `part` must be a view into `text` itself, not into a copy.
  return Span{static_cast<std::size_t>(part.data() - text.data()), part.size()};
}

IniText::Line IniText::Classify(std::string text) {
  Line line;
  // The text moves into the line before it is looked at, so that the spans are measured in the
  // string that is kept. Only the view is trimmed; the stored text keeps its indentation for
  // writing back.
  line.text = std::move(text);
  std::string_view t = Trim(line.text);
  if (t.empty()) {
    line.kind = Kind::Blank;
  } else if (t.front() == ';') {
    line.kind = Kind::Comment;
  } else if (t.front() == '[') {
    line.kind = Kind::Section;
    std::string_view name = t.substr(1);
    // Text after the bracket is ignored: "[ Main ] x" gives "Main". Without a closing bracket find
    // returns npos and the rest of the line is the name.
    line.name = SpanOf(line.text, Trim(name.substr(0, name.find(']'))));
  } else {
    line.kind = Kind::Key;
    auto eq = t.find('=');
    if (eq == std::string_view::npos) {
      // A line without '=' is still a key, but hasValue stays unset: KeyNames lists it while Get
      // reports no value.
      line.name = SpanOf(line.text, t);
    } else {
      line.name = SpanOf(line.text, Trim(t.substr(0, eq)));
      std::string_view v = Trim(t.substr(eq + 1));
      // One matching pair of quotes is dropped after trimming, so blanks inside the quotes
      // survive. The length check keeps a lone quote from being taken as both ends.
      if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
      line.value = SpanOf(line.text, v);
      line.hasValue = true;
    }
  }
  return line;
}

IniText::IniText(std::string_view text) {
  if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
  auto firstEol = text.find('\n');
  // The first line alone decides the ending that Text writes for all lines. The test for firstEol
  // > 0 prevents a read before the text when it starts with a line feed.
  crlf_ = firstEol != std::string_view::npos && firstEol > 0 && text[firstEol - 1] == '\r';
  lines_.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  while (!text.empty()) {
    auto eol = text.find('\n');
    std::string_view raw = text.substr(0, eol);
    // A line feed at the very end starts no further line: "a\nb\n" and "a\nb" both give two lines.
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    if (EndsWithCr(raw)) raw.remove_suffix(1);
    lines_.push_back(Classify(std::string(raw)));
  }
}

// Index of the first section header of that name; -1 when none.
long IniText::FindSection(std::string_view section) const {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    // With repeated headers the first one wins, for reading and editing alike; keys under a later
    // header of the same name are not found.
    if (lines_[i].kind == Kind::Section && SameName(lines_[i].Name(), section)) return static_cast<long>(i);
  }
  return -1;
}

// One past the last line of the section that starts at `header`.
std::size_t IniText::SectionEnd(long header) const {
  std::size_t i = static_cast<std::size_t>(header) + 1;
  while (i < lines_.size() && lines_[i].kind != Kind::Section) ++i;
  return i;
}

// Index of the first key of that name in the section at `header`; -1 when
// none (or no section).
long IniText::FindKey(long header, std::string_view key) const {
  // Accepting -1 lets callers pass the result of FindSection straight in.
  if (header < 0) return -1;
  std::size_t end = SectionEnd(header);
  for (std::size_t i = static_cast<std::size_t>(header) + 1; i < end; ++i) {
    if (lines_[i].kind == Kind::Key && SameName(lines_[i].Name(), key)) return static_cast<long>(i);
  }
  return -1;
}

std::optional<std::string_view> IniText::Get(std::string_view section, std::string_view key) const {
  long k = FindKey(FindSection(Trim(section)), Trim(key));
  // The first key of that name settles the answer: if it has no '=', a later duplicate with a
  // value is not considered. The view returned points into this object's lines and ends with them.
  if (k < 0 || !lines_[static_cast<std::size_t>(k)].hasValue) return std::nullopt;
  return std::string_view(lines_[static_cast<std::size_t>(k)].Value());
}

std::vector<std::string> IniText::SectionNames() const {
  std::vector<std::string> names;
  for (const Line& l : lines_) {
    if (l.kind == Kind::Section) AddOnce(names, l.Name());
  }
  return names;
}

std::vector<std::string> IniText::KeyNames(std::string_view section) const {
  std::vector<std::string> names;
  long header = FindSection(Trim(section));
  if (header < 0) return names;
  for (std::size_t i = static_cast<std::size_t>(header) + 1, end = SectionEnd(header); i < end; ++i) {
    if (lines_[i].kind == Kind::Key) AddOnce(names, lines_[i].Name());
  }
  return names;
}

std::vector<std::string> IniText::SectionLines(std::string_view section) const {
  std::vector<std::string> out;
  long header = FindSection(Trim(section));
  if (header < 0) return out;
  for (std::size_t i = static_cast<std::size_t>(header) + 1, end = SectionEnd(header); i < end; ++i) {
    const Line& l = lines_[i];
    if (l.kind != Kind::Key) continue;
    out.emplace_back(l.Name());
    // Rebuilt from the parsed parts, so blanks around '=' and enclosing quotes are gone: A = "x"
    // comes out as A=x. Unlike KeyNames, repeated keys are all listed.
    if (l.hasValue) out.back().append("=").append(l.Value());
  }
  return out;
}

// A change after another stands for reading back the bytes the previous
// change wrote: a file written with bare line feeds loses the one carriage
// return that ends a line, and its first line decides the line ending anew.
// A value holding a line break, or a first line that now starts with a byte
// order mark, reads back differently: then the text is parsed again.
void IniText::ReadBack() {
  if (!readBackDue_) return;
  readBackDue_ = false;
  bool reparse = !lines_.empty() && std::string_view(lines_.front().text).substr(0, kBom.size()) == kBom;
  reparse = reparse || std::any_of(lines_.begin(), lines_.end(),
                                   [](const Line& l) { return l.text.find('\n') != std::string::npos; });
  // Lines holding a line break must be split again, and a leading byte order mark dropped, which
  // only a full parse does.
  if (reparse) {
    *this = IniText(Text());
    return;
  }
  bool wroteCrlf = crlf_;
  // A first line ending in a carriage return, written with a bare line feed, looks like CRLF to
  // the parser, so the ending switches. Without lines there is nothing to show CRLF, and it falls
  // back to a line feed.
  crlf_ = !lines_.empty() && (crlf_ || EndsWithCr(lines_.front().text));
  // With CRLF written, the parser takes off just the pair that Text added, so the lines already
  // match.
  if (wroteCrlf) return;
  for (Line& l : lines_) {
    // The spans stay valid, because Classify trimmed the carriage return out of names and values.
    if (EndsWithCr(l.text)) l.text.pop_back();
  }
}

void IniText::Set(std::string_view section, std::string_view key, std::string_view value) {
  // Must come before the searches: it may parse the text anew, which would make line indexes found
  // earlier wrong.
  ReadBack();
  readBackDue_ = true;
  section = Trim(section);
  key = Trim(key);
  long header = FindSection(section);
  long k = FindKey(header, key);
  if (k >= 0) {
    Line& line = lines_[static_cast<std::size_t>(k)];
    // The new text is complete before the line is assigned, as Name() refers to the text being
    // replaced. Old spacing goes: "  Speed = 5" set to 7 becomes "Speed=7".
    line = Classify(std::string(line.Name()) + "=" + std::string(value));  // keeps the key's own spelling
  } else if (header >= 0) {
    std::size_t end = SectionEnd(header);
    std::size_t at = static_cast<std::size_t>(header) + 1;
    for (std::size_t i = at; i < end; ++i) {
      // The new key goes after the last key, ahead of blank lines and comments that close the
      // section. With the header at 0, keys at 1 and 2 and a blank at 3, it is inserted at 3;
      // without keys it follows the header.
      if (lines_[i].kind == Kind::Key) at = i + 1;
    }
    lines_.insert(lines_.begin() + static_cast<long>(at), Classify(std::string(key) + "=" + std::string(value)));
  } else {
    lines_.push_back(Classify("[" + std::string(section) + "]"));
    lines_.push_back(Classify(std::string(key) + "=" + std::string(value)));
  }
}

// Removes lines [first, end) that `find` gives on the text as read back; a
// removal that finds nothing writes nothing, so the text stays as it was.
template <typename Find>
bool IniText::RemoveLines(Find find) {
  if (readBackDue_) {
    // Works on a copy, so that a search without a match leaves both the lines and the pending
    // read-back as they were. The copy has its flag cleared, so the inner call goes straight to
    // the search.
    IniText back = *this;
    back.ReadBack();
    if (!back.RemoveLines(find)) return false;
    *this = std::move(back);
    return true;
  }
  // The object is passed to `find` because the search may have to run on the copy, not on the one
  // the caller named.
  auto [first, end] = find(*this);
  if (first < 0) return false;
  lines_.erase(lines_.begin() + first, lines_.begin() + static_cast<long>(end));
  readBackDue_ = true;
  return true;
}

bool IniText::RemoveKey(std::string_view section, std::string_view key) {
  return RemoveLines([&](const IniText& t) {
    long k = t.FindKey(t.FindSection(Trim(section)), Trim(key));
    // When the key is missing, k is -1 and the end wraps to 0; RemoveLines tests only the first
    // index then.
    return std::pair<long, std::size_t>(k, static_cast<std::size_t>(k) + 1);
  });
}

bool IniText::RemoveSection(std::string_view section) {
  return RemoveLines([&](const IniText& t) {
    long header = t.FindSection(Trim(section));
    // The range runs to the next header, so comments and blank lines of the section go with it.
    return std::pair<long, std::size_t>(header, header < 0 ? 0 : t.SectionEnd(header));
  });
}

std::string IniText::Text() const {
  std::string_view eol = crlf_ ? "\r\n" : "\n";
  std::size_t size = 0;
  for (const Line& l : lines_) size += l.text.size() + eol.size();
  std::string out;
  out.reserve(size);
  for (const Line& l : lines_) {
    // Every line gets an ending, so a file whose last line had none gains one when saved.
    out += l.text;
    out += eol;
  }
  return out;
}

std::optional<int> ParseProfileInt(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ') ++i;
  // Only blank text gives nullopt. Text without digits, such as "abc", parses as 0, so
  // GetProfileInt returns 0 for it and not the default.
  if (i >= text.size()) return std::nullopt;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') {
    negative = text[i] == '-';
    ++i;
  }
  unsigned base = 10;
  // A prefix needs a character after the zero, so "0" stays decimal. "0x1F" gives 31, "0b101"
  // gives 5, and "-12abc" stops at 'a' with -12.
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
  // Negating as unsigned avoids signed overflow: "-2147483648" gives the smallest int.
  if (negative) value = 0u - value;
  return static_cast<int>(value);
}

std::optional<std::string> GetProfileValue(const char* section, const char* key, const char* file) {
  if (!section || !key) return std::nullopt;
  std::string path = FilePath(file);
  if (path.empty()) return std::nullopt;
  std::lock_guard lock(g_iniMutex);
  IniText ini = LoadIni(path);
  auto value = ini.Get(section, key);
  if (!value) return std::nullopt;
  // Copied, since the view points into `ini`, which ends with this function.
  return std::string(*value);
}

std::string GetProfileString(const char* section, const char* key, const char* defaultValue, const char* file) {
  // A key that is present but empty returns "", not the default. The default loses trailing blanks
  // only; leading ones stay.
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
  IniText ini = LoadIni(path);
  // Without a key the whole section goes. When nothing was removed the call succeeds without
  // writing the file; the null value below does the same for one key.
  if (!key) return !ini.RemoveSection(section) || SaveIni(path, ini);
  if (!value) return !ini.RemoveKey(section, key) || SaveIni(path, ini);
  ini.Set(section, key, value);
  return SaveIni(path, ini);
}

bool WriteProfileInt(const char* section, const char* key, int value, const char* file) {
  return WriteProfileString(section, key, FormatC("%d", value).c_str(), file);
}

std::vector<std::string> GetProfileSectionNames(const char* file) {
  std::lock_guard lock(g_iniMutex);
  return LoadIni(FilePath(file)).SectionNames();
}

std::vector<std::string> GetProfileKeys(const char* section, const char* file) {
  if (!section) return {};
  std::lock_guard lock(g_iniMutex);
  return LoadIni(FilePath(file)).KeyNames(section);
}

}  // namespace plat

DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                              DWORD size, const char* file) {
  if (!buffer || size == 0) return 0;
  // No lock is taken here, because the functions called take g_iniMutex themselves and a second
  // lock on the same thread would deadlock.
  if (!section) return plat::CopyList(plat::GetProfileSectionNames(file), buffer, size);
  if (!key) {
    std::vector<std::string> keys = plat::GetProfileKeys(section, file);
    // The null section in the call below makes GetProfileString skip the file and return just the
    // trimmed default, copied as a plain string and not as a list.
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
    // SectionLines has no locking wrapper, so the lock is taken here. It ends before the copy,
    // which needs only the strings in `lines`; a null section leaves them empty and yields 0.
    std::lock_guard lock(plat::g_iniMutex);
    lines = plat::LoadIni(plat::FilePath(file)).SectionLines(section);
  }
  return plat::CopyList(lines, buffer, size);
}

DWORD GetPrivateProfileSectionNames(char* buffer, DWORD size, const char* file) {
  return GetPrivateProfileString(nullptr, nullptr, nullptr, buffer, size, file);
}
