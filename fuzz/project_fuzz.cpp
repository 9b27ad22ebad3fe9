// Project container files: open, look up and read the sub-files a program
// keeps there, add one, grow it, delete it and pack the file.
#include <vector>

#include "fuzz/fuzz_input.h"
#include "gis/core/proj_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::WriteInput("input.prj", data, size);
  CProjFile pf;
  if (pf.Open(path.c_str()) != 0) return 0;
  std::vector<char> buf(4096);
  for (const char* name : {"GIS", "VIEW", "LAYERS", "A"}) {
    const int used = pf.SF_Info(name);
    if (used > 0) pf.SF_Read(name, 0, buf.data(), used < 4096 ? used : 4096);
  }
  if (pf.SF_New("FuzzNew", 100) == 0) {
    pf.SF_Write("FuzzNew", 0, buf.data(), 100);
    pf.SF_Resize("FuzzNew", 300);
    pf.SF_Rename("FuzzNew", "FuzzOld");
  }
  pf.SF_Delete("GIS");
  pf.Pack();
  return 0;
}
