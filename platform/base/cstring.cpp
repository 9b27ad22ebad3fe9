/*
 * Carries out CString's operations on a std::string, s_, while callers deal in int positions and
 * counts. GetAt, SetAt and Truncate throw on a bad index or length; the extracting and editing
 * methods mostly clamp theirs, and searches answer -1. Case mapping and caseless comparison go
 * through the cp1252 functions, formatting and string resources through other plat functions.
 * Callers that write through GetBuffer must call ReleaseBuffer afterwards, so that the length
 * matches what they wrote.
 */
#include "platform/base/cstring.h"

#include <algorithm>
#include <cstring>

#include "platform/base/cp1252.h"
#include "platform/base/strtable.h"

void AfxThrowInvalidArgException() { throw CInvalidArgException(); }

namespace {

// A fixed ASCII set, independent of the locale; the cp1252 no-break space 0xA0 is not trimmed.
bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// strchr also finds the terminator, so without the '\0' test a NUL inside the string would belong
// to every set. A null set contains nothing.
bool InSet(char c, const char* set) { return set && c != '\0' && std::strchr(set, c) != nullptr; }

// strcmp promises only the sign of its result; this narrows it to -1, 0 or 1.
int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

}  // namespace

CString::CString(const char* text, int length) {
  if (text && length > 0) s_.assign(text, static_cast<std::size_t>(length));
}

CString::CString(char ch, int repeat) {
  if (repeat > 0) s_.assign(static_cast<std::size_t>(repeat), ch);
}

// An index equal to the length is allowed and reads the terminating NUL; SetAt refuses it.
char CString::GetAt(int index) const {
  if (index < 0 || index > GetLength()) AfxThrowInvalidArgException();
  return s_.c_str()[index];
}

void CString::SetAt(int index, char ch) {
  if (index < 0 || index >= GetLength()) AfxThrowInvalidArgException();
  s_[static_cast<std::size_t>(index)] = ch;
}

void CString::Append(const char* text, int length) {
  if (text && length > 0) s_.append(text, static_cast<std::size_t>(length));
}

int CString::Compare(const char* text) const {
  // Byte order, bytes unsigned, as strcmp.
  return Sign(std::strcmp(s_.c_str(), text ? text : ""));
}

// Going through c_str() ends the text at its first NUL, as Compare does; a view of s_ itself would
// include what follows.
int CString::CompareNoCase(const char* text) const {
  return plat::CompareNoCase1252(std::string_view(s_.c_str()), text ? text : "");
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

// A negative first becomes 0 without shortening count: on "abcdef", Mid(-2, 3) gives "abc" and
// Mid(4, 10) gives "ef". Testing count against len - first avoids the int overflow that first +
// count could cause.
CString CString::Mid(int first, int count) const {
  int len = GetLength();
  if (first < 0) first = 0;
  if (count < 0) count = 0;
  if (first > len) return CString();
  if (count > len - first) count = len - first;
  return CString(s_.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(count)));
}

CString CString::Left(int count) const {
  if (count <= 0) return CString();
  return CString(s_.substr(0, static_cast<std::size_t>(std::min(count, GetLength()))));
}

CString CString::Right(int count) const {
  if (count <= 0) return CString();
  int len = GetLength();
  if (count >= len) return *this;
  return CString(s_.substr(static_cast<std::size_t>(len - count)));
}

CString CString::SpanIncluding(const char* charSet) const {
  std::size_t n = 0;
  while (n < s_.size() && InSet(s_[n], charSet)) ++n;
  return CString(s_.substr(0, n));
}

// A null set excludes nothing, so the result runs to the first NUL or the end. The NUL needs its
// own test because InSet never matches it.
CString CString::SpanExcluding(const char* charSet) const {
  std::size_t n = 0;
  while (n < s_.size() && s_[n] != '\0' && !InSet(s_[n], charSet)) ++n;
  return CString(s_.substr(0, n));
}

// start is the caller's cursor, and -1 in it marks the end. Runs of delimiters are skipped, so no
// empty token comes out between them: ",a,,b" split at "," gives "a" with start 3, "b" with start
// 6, then an empty string with start -1.
CString CString::Tokenize(const char* delimiters, int& start) const {
  int len = GetLength();
  if (start < 0 || start >= len) {
    start = -1;
    return CString();
  }
  if (!delimiters || !*delimiters) {
    CString rest = Mid(start);
    start = len;
    return rest;
  }
  int i = start;
  while (i < len && InSet(s_[static_cast<std::size_t>(i)], delimiters)) ++i;
  if (i >= len) {
    start = -1;
    return CString();
  }
  int j = i;
  while (j < len && !InSet(s_[static_cast<std::size_t>(j)], delimiters)) ++j;
  start = j + 1;
  return Mid(i, j - i);
}

int CString::Find(char ch, int start) const {
  if (start < 0 || start >= GetLength()) return -1;
  auto pos = s_.find(ch, static_cast<std::size_t>(start));
  return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

// Unlike the char overload, start may equal the length, so an empty sub is found there.
int CString::Find(const char* sub, int start) const {
  if (!sub || start < 0 || start > GetLength()) return -1;
  auto pos = s_.find(sub, static_cast<std::size_t>(start));
  return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::ReverseFind(char ch) const {
  auto pos = s_.rfind(ch);
  return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::FindOneOf(const char* charSet) const {
  for (std::size_t i = 0; i < s_.size(); ++i) {
    if (InSet(s_[i], charSet)) return static_cast<int>(i);
  }
  return -1;
}

CString& CString::MakeUpper() {
  plat::MakeUpper1252(s_);
  return *this;
}

CString& CString::MakeLower() {
  plat::MakeLower1252(s_);
  return *this;
}

CString& CString::MakeReverse() {
  std::reverse(s_.begin(), s_.end());
  return *this;
}

CString& CString::TrimLeft() {
  std::size_t n = 0;
  while (n < s_.size() && IsWhite(s_[n])) ++n;
  s_.erase(0, n);
  return *this;
}

CString& CString::TrimLeft(char target) {
  std::size_t n = 0;
  while (n < s_.size() && s_[n] == target) ++n;
  s_.erase(0, n);
  return *this;
}

CString& CString::TrimLeft(const char* targets) {
  std::size_t n = 0;
  while (n < s_.size() && InSet(s_[n], targets)) ++n;
  s_.erase(0, n);
  return *this;
}

CString& CString::TrimRight() {
  while (!s_.empty() && IsWhite(s_.back())) s_.pop_back();
  return *this;
}

CString& CString::TrimRight(char target) {
  while (!s_.empty() && s_.back() == target) s_.pop_back();
  return *this;
}

CString& CString::TrimRight(const char* targets) {
  while (!s_.empty() && InSet(s_.back(), targets)) s_.pop_back();
  return *this;
}

int CString::Replace(char oldCh, char newCh) {
  int count = 0;
  for (char& c : s_) {
    if (c == oldCh) {
      c = newCh;
      ++count;
    }
  }
  return count;
}

// The search resumes behind each hit in the old text, so inserted text is not searched again: "a"
// to "aa" turns "aa" into "aaaa" and returns 2. An empty oldText is refused because it would match
// forever without advancing.
int CString::Replace(const char* oldText, const char* newText) {
  if (!oldText || !*oldText) return 0;
  std::string_view from = oldText;
  std::string_view to = newText ? newText : "";
  std::string out;
  int count = 0;
  std::size_t at = 0;
  for (;;) {
    std::size_t hit = s_.find(from, at);
    if (hit == std::string::npos) break;
    out.append(s_, at, hit - at);
    out.append(to);
    at = hit + from.size();
    ++count;
  }
  // Without a hit, out is still empty and s_ must stay as it is.
  if (count) {
    out.append(s_, at, std::string::npos);
    s_ = std::move(out);
  }
  return count;
}

int CString::Remove(char ch) {
  auto end = std::remove(s_.begin(), s_.end(), ch);
  // Count before erasing, which invalidates the iterator end.
  int count = static_cast<int>(s_.end() - end);
  s_.erase(end, s_.end());
  return count;
}

int CString::Insert(int index, char ch) {
  index = std::clamp(index, 0, GetLength());
  s_.insert(static_cast<std::size_t>(index), 1, ch);
  return GetLength();
}

int CString::Insert(int index, const char* text) {
  index = std::clamp(index, 0, GetLength());
  if (text) s_.insert(static_cast<std::size_t>(index), text);
  return GetLength();
}

// The index test keeps std::string::erase from throwing for a position past the end; erase itself
// cuts an overlong count.
int CString::Delete(int index, int count) {
  if (index < 0) index = 0;
  if (count > 0 && index < GetLength()) s_.erase(static_cast<std::size_t>(index), static_cast<std::size_t>(count));
  return GetLength();
}

void CString::Truncate(int length) {
  if (length < 0 || length > GetLength()) AfxThrowInvalidArgException();
  s_.resize(static_cast<std::size_t>(length));
}

void CString::FormatV(const char* format, va_list args) { s_ = plat::VFormatC(format, args); }

void CString::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The right side is evaluated before s_ is replaced, so an argument may point into this string's
  // own text.
  s_ = plat::VFormatC(format, args);
  va_end(args);
}

void CString::AppendFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  s_ += plat::VFormatC(format, args);
  va_end(args);
}

// Grows s_ with NULs up to minLength but never shortens it. The padding counts as text until
// ReleaseBuffer, and a later change of the string can invalidate the pointer.
char* CString::GetBuffer(int minLength) {
  if (minLength > GetLength()) s_.resize(static_cast<std::size_t>(minLength));
  return s_.data();
}

char* CString::GetBufferSetLength(int length) {
  s_.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  return s_.data();
}

// A negative newLength measures up to the first NUL: after GetBuffer(260) on a shorter string and
// writing "abc" with its NUL, 3 bytes remain. A length beyond the buffer is cut to its size, so
// this never grows the string.
void CString::ReleaseBuffer(int newLength) {
  std::size_t n = newLength < 0 ? ::strnlen(s_.c_str(), s_.size()) : static_cast<std::size_t>(newLength);
  s_.resize(std::min(n, s_.size()));
}

// A missing resource empties the string, so the former text does not survive a FALSE.
BOOL CString::LoadString(HINSTANCE module, UINT id) {
  std::optional<std::string> text = plat::FindString(module, id);
  if (!text) {
    s_.clear();
    return FALSE;
  }
  s_ = std::move(*text);
  return TRUE;
}
