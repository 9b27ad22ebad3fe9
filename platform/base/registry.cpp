/*
 * Implements the Win32 registry calls on a directory tree: a key is a directory below
 * RegistryRoot(), and its values are lines of a text file in that directory. A call takes g_mutex,
 * turns its HKEY into a folder with Resolve, checks the access rights where it needs them, and
 * follows a sub-key path with Walk. Values are loaded, changed in memory and written back whole by
 * LoadValues and SaveValues, so no state is cached between calls. Only the set of open handles
 * lives in memory; RegOpenKeyEx and RegCreateKeyEx add to it and RegCloseKey removes from it.
 */
#include "platform/base/registry.h"

#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "platform/base/cp1252.h"
#include "platform/base/file.h"
#include "platform/base/paths.h"

// What an HKEY points to, unless it is a predefined key. It holds only the path and the rights
// asked for at opening, so handles to the same key are independent and see each other's changes
// through the disk.
struct HKEY__ {
  std::string folder;
  REGSAM access = 0;
};

namespace plat {
namespace {

// Cannot clash with a sub-key: EncodeName writes '%' as "%25", so a key called "%values" is stored
// as "%25values".
constexpr const char* kValuesFile = "%values";

// Guards LiveKeys and makes each load, change and save of a values file one step among the threads
// of this process.
std::recursive_mutex g_mutex;
std::set<HKEY__*>& LiveKeys() {
  // Left on the heap so that destructors of static objects can still close their keys while the
  // process exits.
  static auto* keys = new std::set<HKEY__*>;  // never destroyed
  return *keys;
}

const char* HiveName(HKEY key) {
  // Predefined keys are fixed numbers cast to pointers. They are compared as integers and must not
  // be dereferenced; nullptr means an ordinary handle.
  switch (reinterpret_cast<std::uintptr_t>(key)) {
    case 0x80000000u: return "HKEY_CLASSES_ROOT";
    case 0x80000001u: return "HKEY_CURRENT_USER";
    case 0x80000002u: return "HKEY_LOCAL_MACHINE";
    case 0x80000003u: return "HKEY_USERS";
    case 0x80000005u: return "HKEY_CURRENT_CONFIG";
    default: return nullptr;
  }
}

// ------------------------------------------------------------ names

std::string EncodeName(std::string_view name) {
  // As directory names these two would mean the folder itself and its parent, so a key of that
  // name has to be written differently.
  if (name == ".") return "%2E";
  if (name == "..") return "%2E%2E";
  std::string out;
  for (char c : name) {
    // '/' would start another directory level, and '%' has to be escaped for DecodeName to undo
    // the result. '\' needs no escape here, because SplitKeyPath has already split on it.
    if (c == '/') out += "%2F";
    else if (c == '%') out += "%25";
    else out += c;
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string DecodeName(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // Both digits must be there: "a%2Fb" becomes "a/b", while "100%" is kept as it is.
    if (name[i] == '%' && i + 2 < name.size() && HexDigit(name[i + 1]) >= 0 && HexDigit(name[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(name[i + 1]) * 16 + HexDigit(name[i + 2]));
      i += 2;
    } else {
      out += name[i];
    }
  }
  return out;
}

// Sub-key path components ('\' separated; empty components skipped).
std::vector<std::string> SplitKeyPath(const char* path) {
  std::vector<std::string> parts;
  if (!path) return parts;
  std::string_view p = path;
  while (!p.empty()) {
    auto sep = p.find('\\');
    std::string_view part = p.substr(0, sep);
    // Skipping empty parts makes "\A\\B\" the same as "A\B", and a path of separators only the
    // same as no path.
    if (!part.empty()) parts.emplace_back(part);
    if (sep == std::string_view::npos) break;
    p.remove_prefix(sep + 1);
  }
  return parts;
}

// Both spellings are kept because a directory need not be named the way EncodeName would write it;
// going back to the disk takes folder, comparing takes name.
struct SubKey {
  std::string name;    // decoded
  std::string folder;  // on disk, under the parent
};

std::vector<SubKey> ListSubKeys(const std::string& folder) {
  std::vector<SubKey> keys;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return keys;
  while (struct dirent* e = ::readdir(dir)) {
    std::string_view n = e->d_name;
    if (n == "." || n == ".." || n == kValuesFile) continue;
    std::string full = folder + "/" + std::string(n);
    // Only directories are keys; other files in the folder are passed over.
    if (!DirectoryExists(full)) continue;
    keys.push_back({DecodeName(n), std::string(n)});
  }
  ::closedir(dir);
  // readdir has no set order, and RegEnumKeyEx lists the folder afresh for each index, so the
  // order must be repeatable. The plain comparison settles names that differ only in case.
  std::sort(keys.begin(), keys.end(), [](const SubKey& a, const SubKey& b) {
    int c = CompareNoCase1252(a.name, b.name);
    return c != 0 ? c < 0 : a.name < b.name;
  });
  return keys;
}

// The folder of sub-key `name` in `folder`; exact spelling first.
std::optional<std::string> FindSubKey(const std::string& folder, const std::string& name) {
  std::string exact = folder + "/" + EncodeName(name);
  // Saves listing the folder in the common case, and picks the right one when two directories
  // differ only in case.
  if (DirectoryExists(exact)) return exact;
  for (const SubKey& k : ListSubKeys(folder)) {
    if (CompareNoCase1252(k.name, name) == 0) return folder + "/" + k.folder;
  }
  return std::nullopt;
}

// ------------------------------------------------------------ handles

struct Resolved {
  // The defaults describe a predefined key: no error and full access. Resolve overwrites them for
  // ordinary handles.
  LSTATUS status = ERROR_SUCCESS;
  std::string folder;
  REGSAM access = KEY_ALL_ACCESS;
  bool exists = true;  // the folder exists (a hive may not yet)
};

Resolved Resolve(HKEY key) {
  Resolved r;
  if (const char* hive = HiveName(key)) {
    r.folder = JoinPath(RegistryRoot(), hive);
    // A hive without a folder is no error: reading calls treat it as empty or not found, and the
    // first write creates it.
    r.exists = DirectoryExists(r.folder);
    return r;
  }
  // The pointer is looked up before it is dereferenced, because a closed handle points to freed
  // memory.
  if (!key || !LiveKeys().count(key)) {
    r.status = ERROR_INVALID_HANDLE;
    return r;
  }
  r.folder = key->folder;
  r.access = key->access;
  // The key may have been deleted through another handle since this one was opened.
  if (!DirectoryExists(r.folder)) r.status = ERROR_KEY_DELETED;
  return r;
}

// The new object belongs to the caller until RegCloseKey, which deletes it. Call with g_mutex
// held, since LiveKeys has no lock of its own.
HKEY NewHandle(const std::string& folder, REGSAM access) {
  auto* k = new HKEY__{folder, access};
  LiveKeys().insert(k);
  return k;
}

// All bits of need must be present; a part of them is not enough.
bool Allowed(REGSAM have, REGSAM need) { return (have & need) == need; }

// ------------------------------------------------------------ values

struct Value {
  // An empty name is the key's default value, written as '@' in the file. data holds the raw bytes
  // as passed to RegSetValueEx, for texts including their terminating NUL if they had one.
  std::string name;
  DWORD type = REG_NONE;
  std::string data;
};

// Writes plain ASCII without control characters, so a value stays on one line whatever it holds: a
// newline becomes \x0A and the byte E9 becomes \xE9.
void AppendEscaped(std::string& out, std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  out += '"';
  for (char ch : text) {
    // Where char is signed, a byte such as E9 would be negative and give a negative index into
    // hex.
    unsigned char c = static_cast<unsigned char>(ch);
    if (c == '\\') out += "\\\\";
    else if (c == '"') out += "\\\"";
    else if (c < 0x20 || c >= 0x7F) {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += ch;
    }
  }
  out += '"';
}

// Reads a quoted, escaped text at s[i] (at the opening quote); advances i
// past the closing quote.
std::optional<std::string> ReadEscaped(std::string_view s, std::size_t& i) {
  if (i >= s.size() || s[i] != '"') return std::nullopt;
  std::string out;
  // Stops at the first quote that is not escaped and leaves i behind it, so that ParseValue can
  // check what follows the text.
  for (++i; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') {
      ++i;
      return out;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    // A backslash as the last character escapes nothing, so the text is malformed.
    if (++i >= s.size()) return std::nullopt;
    char e = s[i];
    if (e == '\\' || e == '"') {
      out += e;
    } else if (e == 'x' && i + 2 < s.size() && HexDigit(s[i + 1]) >= 0 && HexDigit(s[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2]));
      i += 2;
    } else {
      return std::nullopt;
    }
  }
  // The text ended before its closing quote.
  return std::nullopt;
}

void AppendHexBytes(std::string& out, std::string_view data) {
  static const char* hex = "0123456789abcdef";
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (i) out += ',';
    unsigned char c = static_cast<unsigned char>(data[i]);
    out += hex[c >> 4];
    out += hex[c & 15];
  }
}

// Accepts what AppendHexBytes writes, such as "01,ff", with digits in either case. Empty input
// gives empty data, not an error; a comma after the last byte is accepted too.
std::optional<std::string> ReadHexBytes(std::string_view s) {
  std::string out;
  std::size_t i = 0;
  while (i < s.size()) {
    if (i + 1 >= s.size() || HexDigit(s[i]) < 0 || HexDigit(s[i + 1]) < 0) return std::nullopt;
    out += static_cast<char>(HexDigit(s[i]) * 16 + HexDigit(s[i + 1]));
    i += 2;
    if (i < s.size()) {
      if (s[i] != ',') return std::nullopt;
      ++i;
    }
  }
  return out;
}

// Picks the most readable form that ParseValue can turn back into the same type and bytes; what
// fits none of the special forms is written as hex with its type number.
std::string FormatValue(const Value& v) {
  std::string line;
  if (v.name.empty()) line = "@";
  else AppendEscaped(line, v.name);
  line += '=';
  std::string_view d = v.data;
  // True when the only NUL is the last byte. The quoted form drops that NUL and ParseValue adds it
  // again, so a REG_SZ without one, or with one in the middle, must go out as hex to keep its
  // bytes.
  bool cleanText = !d.empty() && d.back() == '\0' && d.find('\0') == d.size() - 1;
  if (v.type == REG_SZ && cleanText) {
    AppendEscaped(line, d.substr(0, d.size() - 1));
  } else if (v.type == REG_DWORD && d.size() == 4) {
    // The bytes are stored lowest first: 10 00 00 00 is 0x10 and is written as "dword:00000010".
    std::uint32_t x = static_cast<std::uint32_t>(static_cast<unsigned char>(d[0])) |
                      static_cast<std::uint32_t>(static_cast<unsigned char>(d[1])) << 8 |
                      static_cast<std::uint32_t>(static_cast<unsigned char>(d[2])) << 16 |
                      static_cast<std::uint32_t>(static_cast<unsigned char>(d[3])) << 24;
    char buf[16];
    std::snprintf(buf, sizeof buf, "dword:%08x", x);
    line += buf;
  } else if (v.type == REG_BINARY) {
    line += "hex:";
    AppendHexBytes(line, d);
  } else {
    char buf[24];
    // Also takes a REG_DWORD that is not four bytes long and a REG_SZ that failed cleanText, so
    // odd data survives saving.
    std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
    line += buf;
    AppendHexBytes(line, d);
  }
  return line;
}

// Reads one line written by FormatValue. nullopt means the line is not a value; LoadValues then
// skips it, so it is gone from the file after the next save.
std::optional<Value> ParseValue(std::string_view line) {
  Value v;
  std::size_t i = 0;
  if (line.empty()) return std::nullopt;
  if (line[0] == '@') {
    i = 1;
  } else {
    auto name = ReadEscaped(line, i);
    // The default value is spelled '@', so an empty quoted name is refused instead of becoming a
    // second spelling.
    if (!name || name->empty()) return std::nullopt;
    v.name = std::move(*name);
  }
  if (i >= line.size() || line[i] != '=') return std::nullopt;
  std::string_view rest = line.substr(i + 1);
  if (!rest.empty() && rest[0] == '"') {
    std::size_t j = 0;
    auto text = ReadEscaped(rest, j);
    // The closing quote has to end the line; anything after it makes the line invalid.
    if (!text || j != rest.size()) return std::nullopt;
    v.type = REG_SZ;
    v.data = std::move(*text);
    // Puts back the NUL that FormatValue left out, so that the size reported to callers matches
    // what was set.
    v.data += '\0';
    return v;
  }
  if (rest.substr(0, 6) == "dword:") {
    std::string_view h = rest.substr(6);
    // Exactly eight digits fill 32 bits, so x cannot overflow in the loop below.
    if (h.size() != 8) return std::nullopt;
    std::uint32_t x = 0;
    for (char c : h) {
      int d = HexDigit(c);
      if (d < 0) return std::nullopt;
      x = x * 16 + static_cast<std::uint32_t>(d);
    }
    v.type = REG_DWORD;
    // Lowest byte first, the reverse of FormatValue: 0x00000010 gives 10 00 00 00.
    for (int k = 0; k < 4; ++k) v.data += static_cast<char>((x >> (8 * k)) & 0xFF);
    return v;
  }
  if (rest.substr(0, 4) == "hex:") {
    auto bytes = ReadHexBytes(rest.substr(4));
    if (!bytes) return std::nullopt;
    v.type = REG_BINARY;
    v.data = std::move(*bytes);
    return v;
  }
  if (rest.substr(0, 4) == "hex(") {
    auto close = rest.find("):");
    // 4 is the length of "hex(", so close == 4 means that no type number was given. In
    // "hex(2):25,00" close is 5, the type is 2 and the bytes start at 7.
    if (close == std::string_view::npos || close == 4) return std::nullopt;
    std::uint32_t type = 0;
    for (char c : rest.substr(4, close - 4)) {
      int d = HexDigit(c);
      if (d < 0) return std::nullopt;
      type = type * 16 + static_cast<std::uint32_t>(d);
    }
    auto bytes = ReadHexBytes(rest.substr(close + 2));
    if (!bytes) return std::nullopt;
    v.type = type;
    v.data = std::move(*bytes);
    return v;
  }
  return std::nullopt;
}

std::vector<Value> LoadValues(const std::string& folder) {
  std::vector<Value> values;
  auto content = ReadWholeFile(folder + "/" + kValuesFile);
  // A key whose values file cannot be read counts as a key without values.
  if (!content) return values;
  std::string_view text = *content;
  while (!text.empty()) {
    auto eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    // Allows for a file that was saved with CRLF line ends.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (auto v = ParseValue(line)) {
      // Names are unique without regard to case, and the first line wins. FindValue and the
      // updates in RegSetValueEx rely on there being one entry for each name.
      bool duplicate = std::any_of(values.begin(), values.end(),
                                   [&](const Value& o) { return CompareNoCase1252(o.name, v->name) == 0; });
      if (!duplicate) values.push_back(std::move(*v));
    }
  }
  return values;
}

LSTATUS StatusOf(FileStatus st) {
  switch (st) {
    case FileStatus::Ok: return ERROR_SUCCESS;
    case FileStatus::NoSpace: return ERROR_DISK_FULL;
    case FileStatus::AccessDenied: return ERROR_ACCESS_DENIED;
    // The file is written inside the key's folder, so not found is reported as the key itself
    // being gone.
    case FileStatus::NotFound: return ERROR_KEY_DELETED;
    default: return ERROR_WRITE_FAULT;
  }
}

LSTATUS SaveValues(const std::string& folder, const std::vector<Value>& values) {
  std::string out;
  for (const Value& v : values) {
    out += FormatValue(v);
    out += '\n';
  }
  // The whole file is replaced at each change, so values must hold all values of the key and not
  // just the changed one.
  return StatusOf(WriteFileAtomically(folder + "/" + kValuesFile, out));
}

// A null name means the default value, as an empty one does. The result points into values, so it
// is good only as long as that vector is left alone.
const Value* FindValue(const std::vector<Value>& values, const char* name) {
  std::string_view n = name ? name : "";
  for (const Value& v : values) {
    if (CompareNoCase1252(v.name, n) == 0) return &v;
  }
  return nullptr;
}

// Win32's data copy rules.
LSTATUS CopyData(const std::string& data, BYTE* out, DWORD* size) {
  if (out && !size) return ERROR_INVALID_PARAMETER;
  // With neither buffer nor size the caller only asks whether the value exists, or for its type.
  if (!size) return ERROR_SUCCESS;
  DWORD need = static_cast<DWORD>(data.size());
  if (!out) {
    *size = need;
    return ERROR_SUCCESS;
  }
  // Nothing is copied in part. For 4 bytes of data and *size 2, *size becomes 4 and the caller can
  // try again with enough room.
  if (*size < need) {
    *size = need;
    return ERROR_MORE_DATA;
  }
  std::memcpy(out, data.data(), data.size());
  *size = need;
  return ERROR_SUCCESS;
}

LSTATUS CopyName(const std::string& name, char* out, DWORD* length) {
  if (!out || !length) return ERROR_INVALID_PARAMETER;
  // *length counts the NUL on entry but not on return: "abc" needs 4 and reports 3. When the room
  // is too small, *length is left alone, so the needed size is not reported.
  if (name.size() + 1 > *length) return ERROR_MORE_DATA;
  std::memcpy(out, name.c_str(), name.size() + 1);
  *length = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

// A non-zero result from remove ends the nftw walk, which makes RemoveTree return false.
int RemoveTreeEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

bool RemoveTree(const std::string& folder) {
  // FTW_DEPTH visits the contents before their directory, which remove can delete only when it is
  // empty. FTW_PHYS does not follow symbolic links, so a link is removed and not what it points
  // to.
  return ::nftw(folder.c_str(), RemoveTreeEntry, 16, FTW_DEPTH | FTW_PHYS) == 0;
}

// Opens (or with `create`, creates) the sub-key path below a resolved key.
LSTATUS Walk(const Resolved& base, const char* subKey, bool create, std::string& folder, bool* created) {
  // An empty path ends here with the base folder itself, which is how callers address the key they
  // hold.
  folder = base.folder;
  if (created) *created = false;
  std::vector<std::string> parts = SplitKeyPath(subKey);
  if (!base.exists) {
    if (!create) return ERROR_FILE_NOT_FOUND;
    // A hive's folder is created when it is first needed; this alone does not set created.
    if (CreateDirectories(folder) != FileStatus::Ok) return ERROR_ACCESS_DENIED;
  }
  for (const std::string& part : parts) {
    // An existing key is used in the spelling it has on disk; only new keys take the spelling of
    // the caller.
    if (auto next = FindSubKey(folder, part)) {
      folder = *next;
      continue;
    }
    if (!create) return ERROR_FILE_NOT_FOUND;
    std::string next = folder + "/" + EncodeName(part);
    // A failed mkdir is accepted when the directory is there after all, for example because
    // another process made it since the search.
    if (::mkdir(next.c_str(), 0777) != 0 && !DirectoryExists(next)) {
      return errno == ENOSPC ? ERROR_DISK_FULL : ERROR_ACCESS_DENIED;
    }
    if (created) *created = true;
    folder = next;
  }
  return ERROR_SUCCESS;
}

}  // namespace

std::string RegistryRoot() {
  const char* env = std::getenv("KRV_REGISTRY_ROOT");
  // The environment is read at each call. Predefined keys follow a change at once, while open
  // handles keep the folder they were opened with.
  if (env && *env) return NormalizeSeparators(env);
  return JoinPath(ConfigFolder(), "krv-registry");
}

}  // namespace plat

using plat::g_mutex;

LSTATUS RegOpenKeyEx(HKEY key, const char* subKey, DWORD, REGSAM access, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::lock_guard lock(g_mutex);
  plat::Resolved base = plat::Resolve(key);
  if (base.status != ERROR_SUCCESS) return base.status;
  // No handle is allocated in this case and the requested access is not recorded; RegCloseKey
  // accepts the value and does nothing. An empty path on an ordinary handle gives a second handle
  // to the same folder.
  if (plat::HiveName(key) && plat::SplitKeyPath(subKey).empty()) {
    *result = key;  // the predefined key itself
    return ERROR_SUCCESS;
  }
  std::string folder;
  LSTATUS st = plat::Walk(base, subKey, false, folder, nullptr);
  if (st != ERROR_SUCCESS) return st;
  *result = plat::NewHandle(folder, access);
  return ERROR_SUCCESS;
}

LSTATUS RegOpenKey(HKEY key, const char* subKey, PHKEY result) {
  return RegOpenKeyEx(key, subKey, 0, KEY_ALL_ACCESS, result);
}

LSTATUS RegCreateKeyEx(HKEY key, const char* subKey, DWORD, char*, DWORD, REGSAM access, void*, PHKEY result,
                       DWORD* disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::lock_guard lock(g_mutex);
  plat::Resolved base = plat::Resolve(key);
  if (base.status != ERROR_SUCCESS) return base.status;
  bool needsCreate = !plat::SplitKeyPath(subKey).empty();
  // The right is asked for as soon as a sub-key is named, even if that key turns out to exist. The
  // check stands before Walk, so a refused call leaves nothing on disk.
  if (needsCreate && !plat::Allowed(base.access, KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
  std::string folder;
  bool created = false;
  LSTATUS st = plat::Walk(base, subKey, true, folder, &created);
  if (st != ERROR_SUCCESS) return st;
  // One new level is enough to count as created: with A present, "A\B" reports a new key if B was
  // missing.
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = plat::NewHandle(folder, access);
  return ERROR_SUCCESS;
}

LSTATUS RegCreateKey(HKEY key, const char* subKey, PHKEY result) {
  return RegCreateKeyEx(key, subKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, result, nullptr);
}

LSTATUS RegCloseKey(HKEY key) {
  // Predefined keys are not in LiveKeys, so without this test closing one would be reported as an
  // invalid handle.
  if (plat::HiveName(key)) return ERROR_SUCCESS;
  std::lock_guard lock(g_mutex);
  auto& live = plat::LiveKeys();
  auto it = live.find(key);
  // A second close of the same handle ends here instead of deleting the object twice.
  if (it == live.end()) return ERROR_INVALID_HANDLE;
  live.erase(it);
  delete key;
  return ERROR_SUCCESS;
}

LSTATUS RegFlushKey(HKEY key) {
  std::lock_guard lock(g_mutex);
  plat::Resolved r = plat::Resolve(key);
  // Changes are written by the call that makes them, so there is nothing left to flush and only
  // the handle is checked.
  return r.status;
}

LSTATUS RegQueryValueEx(HKEY key, const char* name, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
  std::lock_guard lock(g_mutex);
  plat::Resolved r = plat::Resolve(key);
  if (r.status != ERROR_SUCCESS) return r.status;
  if (!plat::Allowed(r.access, KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  if (!r.exists) return ERROR_FILE_NOT_FOUND;
  std::vector<plat::Value> values = plat::LoadValues(r.folder);
  const plat::Value* v = plat::FindValue(values, name);
  if (!v) return ERROR_FILE_NOT_FOUND;
  // The type is set before the copy, so it is there even when CopyData reports that the buffer is
  // too small.
  if (type) *type = v->type;
  return plat::CopyData(v->data, data, size);
}

LSTATUS RegSetValueEx(HKEY key, const char* name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  if (!data && size) return ERROR_INVALID_PARAMETER;
  std::lock_guard lock(g_mutex);
  plat::Resolved r = plat::Resolve(key);
  if (r.status != ERROR_SUCCESS) return r.status;
  if (!plat::Allowed(r.access, KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  // Only a hive gets here without a folder; for an ordinary handle Resolve has already returned
  // ERROR_KEY_DELETED.
  if (!r.exists && plat::CreateDirectories(r.folder) != plat::FileStatus::Ok) return ERROR_ACCESS_DENIED;
  std::vector<plat::Value> values = plat::LoadValues(r.folder);
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string_view n = name ? name : "";
  auto it = std::find_if(values.begin(), values.end(),
                         [&](const plat::Value& v) { return plat::CompareNoCase1252(v.name, n) == 0; });
  if (it != values.end()) {
    it->type = type;  // keeps its place and the spelling of its name
    it->data = std::move(bytes);
  } else {
    // New values go to the end, so the indexes RegEnumValue uses for the existing ones stay the
    // same.
    values.push_back({std::string(n), type, std::move(bytes)});
  }
  return plat::SaveValues(r.folder, values);
}

LSTATUS RegDeleteValue(HKEY key, const char* name) {
  std::lock_guard lock(g_mutex);
  plat::Resolved r = plat::Resolve(key);
  if (r.status != ERROR_SUCCESS) return r.status;
  if (!plat::Allowed(r.access, KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  if (!r.exists) return ERROR_FILE_NOT_FOUND;
  std::vector<plat::Value> values = plat::LoadValues(r.folder);
  std::string_view n = name ? name : "";
  auto it = std::find_if(values.begin(), values.end(),
                         [&](const plat::Value& v) { return plat::CompareNoCase1252(v.name, n) == 0; });
  if (it == values.end()) return ERROR_FILE_NOT_FOUND;
  // The values behind this one move up by one index, which matters to a caller that deletes while
  // it enumerates.
  values.erase(it);
  return plat::SaveValues(r.folder, values);
}

LSTATUS RegQueryValue(HKEY key, const char* subKey, char* data, LONG* size) {
  if (data && !size) return ERROR_INVALID_PARAMETER;
  std::lock_guard lock(g_mutex);
  plat::Resolved r = plat::Resolve(key);
  if (r.status != ERROR_SUCCESS) return r.status;
  std::string folder;
  LSTATUS st = plat::Walk(r, subKey, false, folder, nullptr);
  if (st != ERROR_SUCCESS) return st;
  std::vector<plat::Value> values = plat::LoadValues(folder);
  const plat::Value* v = plat::FindValue(values, "");
  // A missing default value reads as empty text with success, where RegQueryValueEx returns
  // ERROR_FILE_NOT_FOUND.
  std::string text = v ? v->data : std::string();
  // Callers get a terminated string even if the stored bytes lack the NUL; an empty text thus
  // takes one byte.
  if (text.empty() || text.back() != '\0') text += '\0';
  if (!size) return ERROR_SUCCESS;
  // A negative size counts as no room, since a plain cast would turn it into a huge one.
  DWORD room = *size < 0 ? 0 : static_cast<DWORD>(*size);
  LSTATUS copy = plat::CopyData(text, reinterpret_cast<BYTE*>(data), &room);
  *size = static_cast<LONG>(room);
  return copy;
}

// Sets the default value of the sub-key, creating the key if needed. The size argument is ignored
// and the text is measured with strlen.
LSTATUS RegSetValue(HKEY key, const char* subKey, DWORD type, const char* data, DWORD) {
  if (type != REG_SZ || !data) return ERROR_INVALID_PARAMETER;
  HKEY sub = nullptr;
  LSTATUS st = RegCreateKeyEx(key, subKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr);
  if (st != ERROR_SUCCESS) return st;
  // The + 1 stores the NUL as part of the data, which lets FormatValue use the quoted form.
  st = RegSetValueEx(sub, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(data), static_cast<DWORD>(std::strlen(data) + 1));
  // The handle is closed whether or not the value could be set, and st keeps the result of the
  // setting.
  RegCloseKey(sub);
  return st;
}

LSTATUS RegEnumValue(HKEY key, DWORD index, char* name, DWORD* nameLength, DWORD*, DWORD* type, BYTE* data,
                     DWORD* size) {
  std::lock_guard lock(g_mutex);
  plat::Resolved r = plat::Resolve(key);
  if (r.status != ERROR_SUCCESS) return r.status;
  if (!plat::Allowed(r.access, KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  std::vector<plat::Value> values = r.exists ? plat::LoadValues(r.folder) : std::vector<plat::Value>{};
  // Callers count index up from 0 until they get this status. Values come in the order of the
  // file, which is read again at each call.
  if (index >= values.size()) return ERROR_NO_MORE_ITEMS;
  const plat::Value& v = values[index];
  // The name is copied first: if it does not fit, the type, the data and their size are left
  // untouched.
  LSTATUS st = plat::CopyName(v.name, name, nameLength);
  if (st != ERROR_SUCCESS) return st;
  if (type) *type = v.type;
  return plat::CopyData(v.data, data, size);
}

LSTATUS RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* nameLength, DWORD*, char* keyClass,
                     DWORD* classLength, void*) {
  std::lock_guard lock(g_mutex);
  plat::Resolved r = plat::Resolve(key);
  if (r.status != ERROR_SUCCESS) return r.status;
  if (!plat::Allowed(r.access, KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
  std::vector<plat::SubKey> keys = r.exists ? plat::ListSubKeys(r.folder) : std::vector<plat::SubKey>{};
  if (index >= keys.size()) return ERROR_NO_MORE_ITEMS;
  LSTATUS st = plat::CopyName(keys[index].name, name, nameLength);
  if (st != ERROR_SUCCESS) return st;
  // Keys have no class here, so callers that ask for it get an empty text of length 0.
  if (keyClass && classLength && *classLength > 0) keyClass[0] = '\0';
  if (classLength) *classLength = 0;
  return ERROR_SUCCESS;
}

LSTATUS RegEnumKey(HKEY key, DWORD index, char* name, DWORD nameLength) {
  // RegEnumKeyEx writes the name's length back, so it gets a local copy; callers of this function
  // find the end by the NUL.
  DWORD length = nameLength;
  return RegEnumKeyEx(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
}

LSTATUS RegQueryInfoKey(HKEY key, char* keyClass, DWORD* classLength, DWORD*, DWORD* subKeys, DWORD* maxSubKeyLength,
                        DWORD* maxClassLength, DWORD* values, DWORD* maxValueNameLength, DWORD* maxValueLength,
                        DWORD* securityDescriptor, void*) {
  std::lock_guard lock(g_mutex);
  plat::Resolved r = plat::Resolve(key);
  if (r.status != ERROR_SUCCESS) return r.status;
  std::vector<plat::SubKey> keys = r.exists ? plat::ListSubKeys(r.folder) : std::vector<plat::SubKey>{};
  std::vector<plat::Value> vals = r.exists ? plat::LoadValues(r.folder) : std::vector<plat::Value>{};
  if (keyClass && classLength && *classLength > 0) keyClass[0] = '\0';
  if (classLength) *classLength = 0;
  if (subKeys) *subKeys = static_cast<DWORD>(keys.size());
  if (maxSubKeyLength) {
    std::size_t m = 0;
    // Name lengths leave out the NUL, so a buffer for RegEnumKeyEx needs one more: for a longest
    // name "abc" this is 3 and the buffer 4.
    for (const auto& k : keys) m = std::max(m, k.name.size());
    *maxSubKeyLength = static_cast<DWORD>(m);
  }
  if (maxClassLength) *maxClassLength = 0;
  if (values) *values = static_cast<DWORD>(vals.size());
  if (maxValueNameLength || maxValueLength) {
    std::size_t mn = 0, md = 0;
    for (const auto& v : vals) {
      mn = std::max(mn, v.name.size());
      // Data sizes are in bytes as stored, so a text counts its NUL if it was stored with one.
      md = std::max(md, v.data.size());
    }
    if (maxValueNameLength) *maxValueNameLength = static_cast<DWORD>(mn);
    if (maxValueLength) *maxValueLength = static_cast<DWORD>(md);
  }
  if (securityDescriptor) *securityDescriptor = 0;
  return ERROR_SUCCESS;
}

LSTATUS RegDeleteKey(HKEY key, const char* subKey) {
  // Without this check Walk would return the folder of key itself and the call would delete the
  // key it was given.
  if (!subKey || plat::SplitKeyPath(subKey).empty()) return ERROR_INVALID_PARAMETER;
  std::lock_guard lock(g_mutex);
  plat::Resolved r = plat::Resolve(key);
  if (r.status != ERROR_SUCCESS) return r.status;
  std::string folder;
  LSTATUS st = plat::Walk(r, subKey, false, folder, nullptr);
  if (st != ERROR_SUCCESS) return st;
  // A key that still has sub-keys is refused before anything is touched; RegDeleteTree is the call
  // that removes them too.
  if (!plat::ListSubKeys(folder).empty()) return ERROR_ACCESS_DENIED;
  ::unlink((folder + "/" + plat::kValuesFile).c_str());
  // rmdir takes only an empty directory, which is why the values file goes first. Any other file
  // left in the folder makes it fail.
  if (::rmdir(folder.c_str()) != 0) return ERROR_ACCESS_DENIED;
  return ERROR_SUCCESS;
}

LSTATUS RegDeleteTree(HKEY key, const char* subKey) {
  std::lock_guard lock(g_mutex);
  plat::Resolved r = plat::Resolve(key);
  if (r.status != ERROR_SUCCESS) return r.status;
  std::string folder;
  LSTATUS st = plat::Walk(r, subKey, false, folder, nullptr);
  if (st != ERROR_SUCCESS) return st;
  // A named sub-key is removed together with its folder. Without a name the folder stays, so the
  // handle passed in remains usable.
  if (!plat::SplitKeyPath(subKey).empty()) return plat::RemoveTree(folder) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
  // Empty the key itself: its values and all its sub-keys.
  for (const plat::SubKey& k : plat::ListSubKeys(folder)) {
    // Stops at the first failure; sub-keys removed before it stay removed, and the key's values
    // are still there.
    if (!plat::RemoveTree(folder + "/" + k.folder)) return ERROR_ACCESS_DENIED;
  }
  ::unlink((folder + "/" + plat::kValuesFile).c_str());
  return ERROR_SUCCESS;
}
