/*
 * Decides which characters one mask position takes, how they are stored, and which separators the
 * user's locale gives. The kind in m_eType drives IsInputData, IsValidInput and PreProcessChar.
 * GetUserSeparators answers from an override if one is set, else reads the locale afresh on each
 * call; the override is shared by all threads and guarded by g_mutex.
 */
#include "gui/mask_data.h"

#include <langinfo.h>
#include <locale.h>

#include <mutex>
#include <optional>
#include <string>

#include "platform/base/cp1252.h"

IMPLEMENT_DYNCREATE(CMaskData, CObject)

using plat::IsDigit1252;
using plat::IsLetter1252;

// Relies on the order of MaskDataType: the input kinds run from MaskDataDigit to MaskDataCharacter
// without a gap.
bool CMaskData::IsInputData() const { return m_eType >= MaskDataDigit && m_eType <= MaskDataCharacter; }

bool CMaskData::IsValidInput(char ch) const {
  const auto c = static_cast<unsigned char>(ch);
  switch (m_eType) {
    case MaskDataDigit:
      return IsDigit1252(c);
    case MaskDataAlphaNumeric:
      return IsDigit1252(c) || IsLetter1252(c);
    case MaskDataAlpha:
    case MaskDataAlphaUpper:
    case MaskDataAlphaLower:
      return IsLetter1252(c);
    case MaskDataCharacter:
      // Compared unsigned, so bytes from 128 up pass; control codes and 127 do not.
      return c >= 32 && c != 127;
    default:
      return false;
  }
}

char CMaskData::PreProcessChar(char ch) const {
  const auto c = static_cast<unsigned char>(ch);
  if (m_eType == MaskDataAlphaUpper) return static_cast<char>(plat::ToUpper1252(c));
  if (m_eType == MaskDataAlphaLower) return static_cast<char>(plat::ToLower1252(c));
  return ch;
}

namespace {

std::mutex g_mutex;
std::optional<UserSeparators> g_override;

// The first character of a UTF-8 locale string as one cp1252 byte, or
// `fallback` when it has none (empty, or not in cp1252).
char FirstCharacter(const char* utf8, char fallback) {
  if (!utf8 || !*utf8) return fallback;
  const std::string text(utf8);
  // The lead byte tells the length of the UTF-8 sequence: a no-break space, C2 A0, takes two bytes
  // and becomes the single byte A0.
  std::size_t length = 1;
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead >= 0xF0) length = 4;
  else if (lead >= 0xE0) length = 3;
  else if (lead >= 0xC0) length = 2;
  if (length > text.size()) return fallback;
  const std::string one = text.substr(0, length);
  if (!plat::IsValidUtf8(one)) return fallback;
  const std::string converted = plat::Utf8ToCp1252(one, '\0');
  return converted.size() == 1 && converted[0] != '\0' ? converted[0] : fallback;
}

// The separator that follows the first conversion in a strftime format
// ("%H:%M:%S" gives ':', "%d.%m.%Y" gives '.').
const char* SeparatorInFormat(const char* format) {
  if (!format) return nullptr;
  for (const char* p = format; p[0] && p[1]; ++p) {
    if (p[0] != '%') continue;
    ++p;
    // An E or O modifier belongs to the conversion, so "%Ey/%m" still gives '/'.
    if (*p == 'E' || *p == 'O') ++p;
    if (*p && p[1] && p[1] != '%') return p + 1;
    // "%T" and "%H%M" end here, and the caller's default stands.
    return nullptr;
  }
  return nullptr;
}

UserSeparators FromLocale() {
  UserSeparators result;
  locale_t locale = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr));
  if (!locale) return result;
  // The strings belong to the locale object, so they are turned into bytes before freelocale.
  result.decimal = FirstCharacter(nl_langinfo_l(RADIXCHAR, locale), result.decimal);
  result.thousands = FirstCharacter(nl_langinfo_l(THOUSEP, locale), result.thousands);
  result.time = FirstCharacter(SeparatorInFormat(nl_langinfo_l(T_FMT, locale)), result.time);
  result.date = FirstCharacter(SeparatorInFormat(nl_langinfo_l(D_FMT, locale)), result.date);
  freelocale(locale);
  return result;
}

}  // namespace

UserSeparators GetUserSeparators() {
  {
    std::lock_guard lock(g_mutex);
    if (g_override) return *g_override;
  }
  return FromLocale();
}

void OverrideUserSeparators(const UserSeparators* separators) {
  std::lock_guard lock(g_mutex);
  if (separators)
    g_override = *separators;
  else
    g_override.reset();
}
