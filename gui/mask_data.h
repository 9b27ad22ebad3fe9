// One position of an input mask (CMaskData) and the user's separators that
// the mask's separator positions show.
//
// Characters are single cp1252 bytes, classed by the code page's own table
// (platform/base/cp1252.h) whatever the locale: a digit is '0' to '9'; a
// letter is a byte whose character is a letter; upper- and lower-case forms
// are those of cp1252 (a letter without a form in cp1252 stays as it is).
#pragma once

#include "gui/runtime_class.h"
#include "gui/vgx_export.h"

enum MaskDataType {
  MaskDataDecimalSeparator = 0,
  MaskDataThousandsSeparator = 1,
  MaskDataTimeSeparator = 2,
  MaskDataDateSeparator = 3,
  MaskDataDigit = 4,
  MaskDataAlphaNumeric = 5,
  MaskDataAlpha = 6,
  MaskDataAlphaUpper = 7,
  MaskDataAlphaLower = 8,
  MaskDataCharacter = 9,
  MaskDataLiteralEscape = 10,
  MaskDataLiteral = 11,
};

class VGX_API CMaskData : public CObject {
  DECLARE_DYNCREATE(CMaskData)

 public:
  explicit CMaskData(int type = MaskDataLiteral, char value = 0) : m_eType(type), m_chValue(value) {}
  CMaskData(const CMaskData&) = default;
  CMaskData& operator=(const CMaskData&) = default;

  int m_eType;
  char m_chValue;

  // Place holders (digit to character) take input; the rest are literals.
  bool IsInputData() const;
  // Whether `ch` may be entered at a position of this kind.
  bool IsValidInput(char ch) const;
  // The form in which `ch` is stored (case conversion of the case kinds).
  char PreProcessChar(char ch) const;
};

// The separators shown by separator positions.
struct VGX_API UserSeparators {
  char decimal = '.';
  char thousands = ',';
  char time = ':';
  char date = '/';
};

// The user's separators, from the environment's locale (LC_ALL, LC_NUMERIC,
// LC_TIME, LANG), without changing the program's locale. A separator that is
// not one cp1252 character takes its default from UserSeparators.
VGX_API UserSeparators GetUserSeparators();
// Replaces what GetUserSeparators returns (null: the locale again). For
// tests and for programs that keep their own settings.
VGX_API void OverrideUserSeparators(const UserSeparators* separators);
