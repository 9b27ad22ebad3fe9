/*
 * Keeps a process-wide map from module handle to the string tables registered for it and looks
 * texts up by id. Registering and unregistering lock the mutex exclusively, while lookups share it
 * and can run side by side. A null handle is replaced by ProgramModule() before the map is used,
 * so both reach the same tables. LoadString builds on FindString and adds the buffer rules.
 */
#include "platform/base/strtable.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string_view>
#include <vector>

namespace plat {
namespace {

// Borrows the caller's array; UnregisterStringTable finds the table again by this pointer, not by
// its contents.
struct Table {
  const StringEntry* entries;
  std::size_t count;
};

struct Registry {
  std::shared_mutex mutex;
  std::map<HMODULE, std::vector<Table>> tables;
};

// Never destroyed: modules unregister from their static destructors, which
// may run after this library's own would have.
Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

HMODULE Normalise(HMODULE module) { return module ? module : ProgramModule(); }

}  // namespace

void RegisterStringTable(HMODULE module, const StringEntry* entries, std::size_t count) {
  if (!entries || count == 0) return;
  Registry& r = TheRegistry();
  std::unique_lock lock(r.mutex);
  r.tables[Normalise(module)].push_back({entries, count});
}

void UnregisterStringTable(HMODULE module, const StringEntry* entries) {
  Registry& r = TheRegistry();
  std::unique_lock lock(r.mutex);
  auto it = r.tables.find(Normalise(module));
  if (it == r.tables.end()) return;
  auto& list = it->second;
  list.erase(std::remove_if(list.begin(), list.end(), [&](const Table& t) { return t.entries == entries; }), list.end());
  if (list.empty()) r.tables.erase(it);
}

std::optional<std::string> FindString(HMODULE module, UINT id) {
  Registry& r = TheRegistry();
  std::shared_lock lock(r.mutex);
  auto it = r.tables.find(Normalise(module));
  if (it == r.tables.end()) return std::nullopt;
  for (const Table& t : it->second) {
    for (std::size_t i = 0; i < t.count; ++i) {
      // Copied under the lock, so the result outlives the table. A null text counts as found but
      // empty.
      if (t.entries[i].id == id) return std::string(t.entries[i].text ? t.entries[i].text : "");
    }
  }
  return std::nullopt;
}

}  // namespace plat

int LoadString(HINSTANCE module, UINT id, char* buffer, int max) {
  if (!buffer || max <= 0) return 0;
  std::optional<std::string> text = plat::FindString(module, id);
  if (!text) {
    buffer[0] = '\0';
    return 0;
  }
  // With max 5, "Settings" is cut to "Sett" and 4 is returned.
  std::size_t n = std::min(text->size(), static_cast<std::size_t>(max - 1));
  std::memcpy(buffer, text->data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}
