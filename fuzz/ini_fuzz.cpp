// INI files: every section and key the file names, read as text and as
// numbers through both the profile functions and their wide-buffer forms,
// then one value written back by an atomic replace, which leaves the file as
// it was when it fails.
#include <vector>

#include "fuzz/fuzz_input.h"
#include "platform/base/ini.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::WriteInput("input.ini", data, size);
  const char* file = path.c_str();
  std::vector<char> buffer(4096);
  GetPrivateProfileSectionNames(buffer.data(), static_cast<DWORD>(buffer.size()), file);
  const std::vector<std::string> sections = plat::GetProfileSectionNames(file);
  for (const std::string& section : sections) {
    GetPrivateProfileSection(section.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()), file);
    for (const std::string& key : plat::GetProfileKeys(section.c_str(), file)) {
      plat::GetProfileString(section.c_str(), key.c_str(), "", file);
      plat::GetProfileInt(section.c_str(), key.c_str(), 0, file);
      GetPrivateProfileString(section.c_str(), key.c_str(), "", buffer.data(), 16, file);
    }
  }
  const char* section = sections.empty() ? "Fuzz" : sections.front().c_str();
  fuzz::RefusalKeepsFile("WriteProfileString", path,
                         [&] { return plat::WriteProfileString(section, "Key", "Value", file) ? 0 : -1; });
  return 0;
}
