// Reading and writing the projection templates: the built-in list overlaid
// by "ProjWizard.ini", and every record written back as a section.
#include "projtools/proj_templates.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/base/file.h"
#include "platform/base/ini.h"
#include "platform/base/module.h"
#include "platform/base/numbers.h"
#include "platform/base/paths.h"
#include "platform/ui/window_paint.h"
#include "projtools/template_table.h"

namespace projtools {

using plat::IniText;

namespace {

// The wait cursor for the life of the object; the previous one comes back.
class WaitCursor {
 public:
  WaitCursor() : previous_(SetCursor(LoadCursor(nullptr, IDC_WAIT))) {}
  ~WaitCursor() { SetCursor(previous_); }
  // A copy would restore the cursor a second time.
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  HCURSOR previous_;
};

// The text of a field up to its first NUL (all of it when it has none), cut
// before a line break, which a profile line cannot hold.
std::string_view FieldText(const char* field, std::size_t width) {
  // The search is limited to the field's width because a full field need not hold a NUL.
  const auto* nul = static_cast<const char*>(std::memchr(field, '\0', width));
  std::string_view text(field, nul ? static_cast<std::size_t>(nul - field) : width);
  return text.substr(0, text.find_first_of("\r\n"));
}

// The defaults of the user-datum keys: WGS 84 axes, no shift.
double UserDatumDefault(std::size_t offset) {
  // Applies only to offsets that IsUserDatumKey accepts; those other than the two axes default to
  // 0.
  if (offset == offsetof(GEO_REC, major_axis)) return 6378137.0;
  if (offset == offsetof(GEO_REC, minor_axis)) return 6356752.3142;
  return 0.0;
}

// Relies on the layout of GEO_REC: major_axis and whatever follows it count as user datum. A
// double key for a field placed after it would take these defaults instead of its template value.
bool IsUserDatumKey(std::size_t offset) { return offset >= offsetof(GEO_REC, major_axis); }

void ReadText(const IniText& ini, const char* section, const TemplateKey& key, const GEO_REC& tmpl,
              GEO_REC& out) {
  const char* from = reinterpret_cast<const char*>(&tmpl) + key.offset;
  char* to = reinterpret_cast<char*>(&out) + key.offset;
  std::string_view def = FieldText(from, key.width);
  // A default loses its trailing blanks, as profile defaults do.
  while (!def.empty() && std::string_view(" \t\v\f").find(def.back()) != std::string_view::npos)
    def.remove_suffix(1);
  // The default replaces only a missing key; a key present with no value gives an empty text.
  const std::string_view value = ini.Get(section, key.name).value_or(def);
  // At most width - 1 characters and a NUL; the revision ends in a blank.
  const std::size_t n = std::min(value.size(), key.width - 1);
  // Clearing the whole field first supplies the NUL and leaves no old bytes behind a shorter text.
  std::memset(to, 0, key.width);
  std::memcpy(to, value.data(), n);
  // The last byte is a blank instead of a NUL, so this field must be read with its width as the
  // bound, as FieldText does.
  if (key.offset == offsetof(GEO_REC, geo_revision)) to[key.width - 1] = ' ';
}

}  // namespace

double Ini_Get_Double(const IniText& ini, const char* section, const char* key, double def) {
  const std::string_view text = ini.Get(section, key).value_or("a");
  // The leading decimal number: sign, digits, point, exponent.
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const std::size_t digits_from = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  // Counts digits on both sides of the point, so ".5" and "5." are numbers while "-" and "." are
  // not.
  std::size_t digits = i - digits_from;
  if (i < text.size() && text[i] == '.') {
    const std::size_t from = ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    digits += i - from;
  }
  if (digits == 0) return text.empty() ? 0.0 : def;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    const std::size_t from = j;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
    // The exponent counts only when it has digits: "1.5e+" is read as 1.5 with the rest ignored.
    if (j > from) i = j;
  }
  const std::size_t start = text[0] == '+' ? 1 : 0;  // from_chars takes no '+'
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data() + start, text.data() + i, value);
  if (error != std::errc() || end != text.data() + i) return def;  // beyond the range of a double
  // A zero followed by other text is taken as no number: "0x10" gives the default, but "0" gives 0
  // and "5 m" gives 5.
  return value == 0.0 && i < text.size() ? def : value;
}

// The two records must be distinct, since ReadText clears the target field while its default may
// still point into the template. Only fields with a key are written; the caller prepares the
// others.
void Proj_Ini_Read_Rec(const IniText& ini, GEO_REC* out, const GEO_REC* tmpl) {
  char section[32];
  TemplateSection(section, tmpl->geo_proj_code);
  for (const TemplateKey& key : kTemplateKeys) {
    const char* from = reinterpret_cast<const char*>(tmpl) + key.offset;
    char* to = reinterpret_cast<char*>(out) + key.offset;
    if (key.kind == KeyKind::Text) {
      ReadText(ini, section, key, *tmpl, *out);
    } else if (key.kind == KeyKind::Int) {
      std::int32_t def;
      // Fields are reached by byte offset, so memcpy is used rather than a cast to a typed
      // pointer.
      std::memcpy(&def, from, sizeof def);
      const auto text = ini.Get(section, key.name);
      // Both a missing key and a text that is not an integer fall back to the template's value.
      const std::int32_t value = text ? plat::ParseProfileInt(*text).value_or(def) : def;
      std::memcpy(to, &value, sizeof value);
    } else {
      double def;
      std::memcpy(&def, from, sizeof def);
      // The template's own values in these fields are ignored.
      if (IsUserDatumKey(key.offset)) def = UserDatumDefault(key.offset);
      const double value = Ini_Get_Double(ini, section, key.name, def);
      std::memcpy(to, &value, sizeof value);
    }
  }
}

// Changes only the profile in memory; the caller saves it. The section follows from geo_proj_code,
// so two records with the same code share one section and the later values win.
void Proj_Ini_Write_Rec(const GEO_REC* rec, IniText& ini) {
  char section[32];
  TemplateSection(section, rec->geo_proj_code);
  for (const TemplateKey& key : kTemplateKeys) {
    const char* from = reinterpret_cast<const char*>(rec) + key.offset;
    if (key.kind == KeyKind::Text) {
      ini.Set(section, key.name, FieldText(from, key.width));
    } else if (key.kind == KeyKind::Int) {
      std::int32_t value;
      std::memcpy(&value, from, sizeof value);
      ini.Set(section, key.name, plat::FormatC("%d", value));
    } else {
      double value;
      std::memcpy(&value, from, sizeof value);
      // Twelve decimals are kept, so a magnitude below 5e-13 is written as zero.
      ini.Set(section, key.name, plat::FormatC("%.12f", value));
    }
  }
}

int Proj_Templates_Default(GEO_REC* out) {
  // Copies the whole table whatever the caller needs, so out must have room for kTemplateCount
  // records.
  std::memcpy(out, kBuiltInTemplates, sizeof kBuiltInTemplates);
  return kTemplateCount;
}

std::string Proj_Ini_Path() {
  const std::string folder = plat::DocumentsFolder(true) + "/Veltracorp/" + plat::TitleOf(plat::ProgramPath());
  // The folder is created whenever the default path is asked for, even for a read.
  plat::CreateDirectories(folder);
  return folder + "/ProjWizard.ini";
}

namespace {

std::string PathOf(const char* ini_path) {
  return ini_path && *ini_path ? plat::NormalizeSeparators(ini_path) : Proj_Ini_Path();
}

}  // namespace
}  // namespace projtools

extern "C" {

LLNE_API int Proj_Read(const char* ini_path, GEO_REC* out, int capacity) {
  if (!out) return -6;
  const projtools::WaitCursor wait;
  const std::string path = projtools::PathOf(ini_path);
  // An unreadable file counts as an empty profile, so the templates come out with their defaults.
  const plat::IniText ini(plat::ReadWholeFile(path).value_or(std::string()));
  GEO_REC templates[projtools::kTemplateCount];
  // The full list goes into a local array first, so a smaller caller array is not overrun. A
  // negative capacity counts as 0.
  const int count = std::min(projtools::Proj_Templates_Default(templates), std::max(capacity, 0));
  for (int i = 0; i < count; ++i) {
    // Zeroes the bytes that no key covers, padding included.
    std::memset(&out[i], 0, sizeof out[i]);
    projtools::Proj_Ini_Read_Rec(ini, &out[i], &templates[i]);
  }
  return count;
}

LLNE_API int Proj_Write(const char* ini_path, const GEO_REC* recs, int count) {
  // Tested before the pointer, so null records with a count of 0 succeed without touching the
  // file.
  if (count <= 0) return 0;
  if (!recs) return -6;
  const projtools::WaitCursor wait;
  const std::string path = projtools::PathOf(ini_path);
  // Starts from the file's present text, so the records are set into the existing profile.
  plat::IniText ini(plat::ReadWholeFile(path).value_or(std::string()));
  for (int i = 0; i < count; ++i) projtools::Proj_Ini_Write_Rec(&recs[i], ini);
  // The file is written once, after the last record is set; a failed write gives -122.
  return plat::WriteFileAtomically(path, ini.Text()) == plat::FileStatus::Ok ? 0 : -122;
}

}  // extern "C"
