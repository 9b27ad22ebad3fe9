/*
 * Holds INI text as a list of classified lines, so that values can be looked up and changed while
 * comments, blank lines and order stay in place. The constructor splits the content and passes the
 * lines to Classify, which keeps the raw text beside the name and value found in it. Get and Set
 * look for the section header first and then search up to the next header. Set puts newly
 * classified lines into the list, and Text joins the raw texts with the line ending noted at
 * construction.
 */
#include "projtools/ini_text.h"

#include "platform/base/cp1252.h"

namespace projtools {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The result is a view into the same characters, so it lasts only as long as they do.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && plat::CompareNoCase1252(a, b) == 0;
}

}  // namespace

IniText::Line IniText::Classify(std::string text) {
  Line line;
  line.text = std::move(text);
  // Views the stored copy, because `text` has been moved from.
  const std::string_view t = Trim(line.text);
  if (t.empty()) {
    line.kind = Kind::Blank;
  } else if (t.front() == ';') {
    line.kind = Kind::Comment;
  } else if (t.front() == '[') {
    line.kind = Kind::Section;
    std::string_view name = t.substr(1);
    // Without a closing bracket the rest of the line is the name.
    name = name.substr(0, name.find(']'));
    line.name = Trim(name);
  } else {
    line.kind = Kind::Key;
    const auto eq = t.find('=');
    if (eq == std::string_view::npos) {
      line.name = t;
    } else {
      line.name = Trim(t.substr(0, eq));
      std::string_view v = Trim(t.substr(eq + 1));
      // The size test keeps a lone quote from counting as a pair. One matching pair is removed;
      // blanks inside it stay.
      const bool quoted = v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front();
      if (quoted) v = v.substr(1, v.size() - 2);
      line.value = v;
      line.has_value = true;
    }
  }
  return line;
}

IniText::IniText(std::string content) {
  std::string_view text = content;
  // A UTF-8 byte order mark is dropped so that the first line classifies properly; Text does not
  // write it back.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  const auto first_eol = text.find('\n');
  // The first line end decides for the whole text; without one, bare line feeds are used.
  crlf_ = first_eol != std::string_view::npos && first_eol > 0 && text[first_eol - 1] == '\r';
  while (!text.empty()) {
    const auto eol = text.find('\n');
    std::string_view raw = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    lines_.push_back(Classify(std::string(raw)));
  }
}

// The first section of that name wins; later ones with the same name are not searched.
long IniText::FindSection(std::string_view section) const {
  for (std::size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i].kind == Kind::Section && SameName(lines_[i].name, section)) return static_cast<long>(i);
  return -1;
}

std::size_t IniText::SectionEnd(long header) const {
  std::size_t i = static_cast<std::size_t>(header) + 1;
  while (i < lines_.size() && lines_[i].kind != Kind::Section) ++i;
  return i;
}

// The view points into the stored line, so a caller should copy it before the next Set. The first
// matching key decides, and one without '=' gives nullopt.
std::optional<std::string_view> IniText::Get(std::string_view section, std::string_view key) const {
  const long header = FindSection(Trim(section));
  if (header < 0) return std::nullopt;
  key = Trim(key);
  for (std::size_t i = static_cast<std::size_t>(header) + 1, end = SectionEnd(header); i < end; ++i) {
    const Line& l = lines_[i];
    if (l.kind != Kind::Key || !SameName(l.name, key)) continue;
    if (!l.has_value) return std::nullopt;
    return std::string_view(l.value);
  }
  return std::nullopt;
}

void IniText::Set(std::string_view section, std::string_view key, std::string_view value) {
  // Between two writes of the file, a reload drops one carriage return
  // that ends a line of a file with bare line feeds.
  if (writes_++ > 0 && !crlf_) {
    // Names and values were trimmed when classified, so shortening the raw text leaves them valid.
    for (Line& l : lines_)
      if (!l.text.empty() && l.text.back() == '\r') l.text.pop_back();
  }
  section = Trim(section);
  key = Trim(key);
  const long header = FindSection(section);
  if (header < 0) {
    lines_.push_back(Classify("[" + std::string(section) + "]"));
    lines_.push_back(Classify(std::string(key) + "=" + std::string(value)));
    return;
  }
  const std::size_t end = SectionEnd(header);
  std::size_t at = static_cast<std::size_t>(header) + 1;
  for (std::size_t i = at; i < end; ++i) {
    Line& l = lines_[i];
    if (l.kind != Kind::Key) continue;
    if (SameName(l.name, key)) {
      // The line is rebuilt, so blanks around '=' and old quotes go.
      l = Classify(l.name + "=" + std::string(value));  // keeps the key's own spelling
      return;
    }
    // Remembers the place after the last key, so a new key goes in before blank lines and comments
    // that end the section.
    at = i + 1;
  }
  lines_.insert(lines_.begin() + static_cast<long>(at), Classify(std::string(key) + "=" + std::string(value)));
}

// Every line gets an ending, including a last one that had none.
std::string IniText::Text() const {
  const std::string_view eol = crlf_ ? "\r\n" : "\n";
  std::string out;
  for (const Line& l : lines_) {
    out += l.text;
    out += eol;
  }
  return out;
}

}  // namespace projtools
