// CString, CStringArray, CDWordArray and the other MFC collections that the
// suite's modules use.
//
// CString is a byte string (cp1252 text): lengths and indices count bytes,
// case operations follow cp1252, Format formats in the C locale. Indices
// outside the object throw CInvalidArgException where MFC throws it
// (GetAt/SetAt of strings, every checked element access of the arrays).
// A CString passes to a "%s" of Format/printf as GetString() or
// (LPCTSTR)s, never by value.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/numbers.h"
#include "platform/base/win_types.h"

// MFC's invalid-argument exception (AfxThrowInvalidArgException).
class CInvalidArgException : public std::invalid_argument {
 public:
  CInvalidArgException() : std::invalid_argument("invalid argument") {}
  explicit CInvalidArgException(const char* what) : std::invalid_argument(what) {}
};
[[noreturn]] void AfxThrowInvalidArgException();

class CString {
 public:
  CString() = default;
  CString(const char* text) : s_(text ? text : "") {}  // NOLINT: implicit as in MFC
  CString(const char* text, int length);
  CString(char ch, int repeat = 1);
  CString(std::string_view text) : s_(text) {}  // NOLINT
  CString(const std::string& text) : s_(text) {}  // NOLINT
  CString(std::string&& text) : s_(std::move(text)) {}  // NOLINT

  CString& operator=(const char* text) {
    s_ = text ? text : "";
    return *this;
  }
  CString& operator=(char ch) {
    s_.assign(1, ch);
    return *this;
  }
  CString& operator=(std::string_view text) {
    s_.assign(text);
    return *this;
  }
  CString& operator=(const std::string& text) {
    s_ = text;
    return *this;
  }

  // Length and access.
  int GetLength() const { return static_cast<int>(s_.size()); }
  bool IsEmpty() const { return s_.empty(); }
  void Empty() { s_.clear(); }
  // Index 0..GetLength() (the terminating NUL included); others throw.
  char GetAt(int index) const;
  // Index 0..GetLength()-1; others throw.
  void SetAt(int index, char ch);
  char operator[](int index) const { return GetAt(index); }
  operator const char*() const { return s_.c_str(); }  // NOLINT: LPCTSTR as in MFC
  const char* GetString() const { return s_.c_str(); }
  const std::string& str() const { return s_; }
  std::string_view view() const { return s_; }

  // Appending.
  CString& operator+=(const CString& other) {
    s_ += other.s_;
    return *this;
  }
  CString& operator+=(const char* text) {
    if (text) s_ += text;
    return *this;
  }
  CString& operator+=(char ch) {
    s_ += ch;
    return *this;
  }
  CString& operator+=(std::string_view text) {
    s_ += text;
    return *this;
  }
  CString& operator+=(const std::string& text) {
    s_ += text;
    return *this;
  }
  void Append(const char* text, int length);
  void AppendChar(char ch) { s_ += ch; }

  // Comparison: byte order (unsigned), and without case (cp1252).
  int Compare(const char* text) const;
  int CompareNoCase(const char* text) const;
  int Collate(const char* text) const { return Compare(text); }
  int CollateNoCase(const char* text) const { return CompareNoCase(text); }

  // Extraction; arguments outside the string are clamped as MFC does.
  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  CString Left(int count) const;
  CString Right(int count) const;
  CString SpanIncluding(const char* charSet) const;
  CString SpanExcluding(const char* charSet) const;
  // Next token after `start` (updated; -1 at the end), skipping leading
  // delimiters; empty with start -1 when no token remains.
  CString Tokenize(const char* delimiters, int& start) const;

  // Searching: index or -1.
  int Find(char ch, int start = 0) const;
  int Find(const char* sub, int start = 0) const;
  int ReverseFind(char ch) const;
  int FindOneOf(const char* charSet) const;

  // Changing in place.
  CString& MakeUpper();
  CString& MakeLower();
  CString& MakeReverse();
  CString& TrimLeft();  // white space: blank, \t \n \v \f \r
  CString& TrimLeft(char target);
  CString& TrimLeft(const char* targets);
  CString& TrimRight();
  CString& TrimRight(char target);
  CString& TrimRight(const char* targets);
  CString& Trim() { return TrimRight().TrimLeft(); }
  CString& Trim(char target) { return TrimRight(target).TrimLeft(target); }
  CString& Trim(const char* targets) { return TrimRight(targets).TrimLeft(targets); }
  int Replace(char oldCh, char newCh);               // count replaced
  int Replace(const char* oldText, const char* newText);  // count replaced
  int Remove(char ch);                                // count removed
  int Insert(int index, char ch);                     // new length
  int Insert(int index, const char* text);            // new length
  int Delete(int index, int count = 1);               // new length
  void Truncate(int length);

  // printf-style formatting in the C locale.
  void Format(const char* format, ...) KRV_PRINTF_FORMAT(2, 3);
  void FormatV(const char* format, va_list args) KRV_PRINTF_FORMAT(2, 0);
  void AppendFormat(const char* format, ...) KRV_PRINTF_FORMAT(2, 3);

  // Direct buffer access: room for at least minLength bytes plus NUL; after
  // writing, ReleaseBuffer(-1) takes the length up to the first NUL,
  // ReleaseBuffer(n) the first n bytes.
  char* GetBuffer(int minLength);
  char* GetBuffer() { return GetBuffer(0); }
  char* GetBufferSetLength(int length);
  void ReleaseBuffer(int newLength = -1);
  void ReleaseBufferSetLength(int newLength) { ReleaseBuffer(newLength); }
  void Preallocate(int length) { s_.reserve(length > 0 ? static_cast<std::size_t>(length) : 0); }
  void FreeExtra() { s_.shrink_to_fit(); }

  // String-table texts (strtable.h): of the given module, or of the program.
  BOOL LoadString(HINSTANCE module, UINT id);
  BOOL LoadString(UINT id) { return LoadString(nullptr, id); }

  friend CString operator+(const CString& a, const CString& b) { return CString(a.s_ + b.s_); }
  friend CString operator+(const CString& a, const char* b) { return CString(a.s_ + (b ? b : "")); }
  friend CString operator+(const char* a, const CString& b) { return CString((a ? a : "") + b.s_); }
  friend CString operator+(const CString& a, char b) { return CString(a.s_ + b); }
  friend CString operator+(char a, const CString& b) { return CString(a + b.s_); }

  friend bool operator==(const CString& a, const CString& b) { return a.s_ == b.s_; }
  friend bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
  friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
  friend bool operator!=(const CString& a, const char* b) { return !(a == b); }
  friend bool operator<(const CString& a, const CString& b) { return a.Compare(b.s_.c_str()) < 0; }
  friend bool operator<(const CString& a, const char* b) { return a.Compare(b) < 0; }
  friend bool operator>(const CString& a, const CString& b) { return a.Compare(b.s_.c_str()) > 0; }
  friend bool operator>(const CString& a, const char* b) { return a.Compare(b) > 0; }
  friend bool operator<=(const CString& a, const CString& b) { return a.Compare(b.s_.c_str()) <= 0; }
  friend bool operator<=(const CString& a, const char* b) { return a.Compare(b) <= 0; }
  friend bool operator>=(const CString& a, const CString& b) { return a.Compare(b.s_.c_str()) >= 0; }
  friend bool operator>=(const CString& a, const char* b) { return a.Compare(b) >= 0; }

 private:
  std::string s_;
};

namespace plat {

// The MFC array classes: a growable array with checked element access.
// GetAt, SetAt, ElementAt, operator[] and RemoveAt outside the array throw
// CInvalidArgException (MFC's AfxThrowInvalidArgException).
template <typename T>
class BasicArray {
 public:
  BasicArray() = default;

  INT_PTR GetSize() const { return static_cast<INT_PTR>(v_.size()); }
  INT_PTR GetCount() const { return GetSize(); }
  INT_PTR GetUpperBound() const { return GetSize() - 1; }
  bool IsEmpty() const { return v_.empty(); }

  // New elements are value-initialised (0 for numbers); growBy is a
  // capacity hint only.
  void SetSize(INT_PTR newSize, INT_PTR growBy = -1) {
    (void)growBy;
    if (newSize < 0) AfxThrowInvalidArgException();
    v_.resize(static_cast<std::size_t>(newSize));
  }

  T GetAt(INT_PTR index) const { return v_[Checked(index)]; }
  void SetAt(INT_PTR index, const T& value) { v_[Checked(index)] = value; }
  T& ElementAt(INT_PTR index) { return v_[Checked(index)]; }
  const T& ElementAt(INT_PTR index) const { return v_[Checked(index)]; }
  T& operator[](INT_PTR index) { return ElementAt(index); }
  const T& operator[](INT_PTR index) const { return ElementAt(index); }

  const T* GetData() const { return v_.data(); }
  T* GetData() { return v_.data(); }

  void SetAtGrow(INT_PTR index, const T& value) {
    if (index < 0) AfxThrowInvalidArgException();
    if (static_cast<std::size_t>(index) >= v_.size()) v_.resize(static_cast<std::size_t>(index) + 1);
    v_[static_cast<std::size_t>(index)] = value;
  }
  INT_PTR Add(const T& value) {
    v_.push_back(value);
    return GetSize() - 1;
  }
  // Appends the other array; returns the index of its first element here.
  INT_PTR Append(const BasicArray& other) {
    INT_PTR first = GetSize();
    if (&other == this) {
      std::vector<T> copy = other.v_;
      v_.insert(v_.end(), copy.begin(), copy.end());
    } else {
      v_.insert(v_.end(), other.v_.begin(), other.v_.end());
    }
    return first;
  }
  void Copy(const BasicArray& other) {
    if (&other != this) v_ = other.v_;
  }
  // Inserts `count` copies at `index`; an index past the end grows the array.
  void InsertAt(INT_PTR index, const T& value, INT_PTR count = 1) {
    if (index < 0 || count < 0) AfxThrowInvalidArgException();
    std::size_t at = static_cast<std::size_t>(index);
    if (at > v_.size()) v_.resize(at);
    v_.insert(v_.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::size_t>(count), value);
  }
  void RemoveAt(INT_PTR index, INT_PTR count = 1) {
    if (index < 0 || count < 0 || index + count > GetSize()) AfxThrowInvalidArgException();
    auto first = v_.begin() + static_cast<std::ptrdiff_t>(index);
    v_.erase(first, first + static_cast<std::ptrdiff_t>(count));
  }
  void RemoveAll() { v_.clear(); }
  void FreeExtra() { v_.shrink_to_fit(); }

  // Iteration for our own code (range-for).
  auto begin() { return v_.begin(); }
  auto end() { return v_.end(); }
  auto begin() const { return v_.begin(); }
  auto end() const { return v_.end(); }

 private:
  std::size_t Checked(INT_PTR index) const {
    if (index < 0 || index >= GetSize()) AfxThrowInvalidArgException();
    return static_cast<std::size_t>(index);
  }

  std::vector<T> v_;
};

}  // namespace plat

class CDWordArray : public plat::BasicArray<DWORD> {};
class CWordArray : public plat::BasicArray<WORD> {};
class CByteArray : public plat::BasicArray<BYTE> {};
class CUIntArray : public plat::BasicArray<UINT> {};
class CPtrArray : public plat::BasicArray<void*> {};
class CStringArray : public plat::BasicArray<CString> {};
