// Project container files: open, look up and read the sub-files a program
// keeps there, add one, grow it, delete it and pack the file; then read the
// GIS layer list the project keeps and write it back. Every write that is
// refused leaves the project file as it was.
#include <functional>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "gis/core/proj_file.h"
#include "gis/display/gis_layers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::WriteInput("input.prj", data, size);
  const auto checked = [](const char* what, const std::string& file, const std::function<int()>& call) {
    return fuzz::RefusalKeepsFile(what, file, call);
  };
  {
    CProjFile pf;
    if (pf.Open(path.c_str()) != 0) return 0;
    std::vector<char> buf(4096);
    for (const char* name : {"GIS", "GEOREC", "VIEW", "LAYERS", "A"}) {
      const int used = pf.SF_Info(name);
      if (used > 0) pf.SF_Read(name, 0, buf.data(), used < 4096 ? used : 4096);
    }
    if (checked("SF_New", path, [&] { return pf.SF_New("FuzzNew", 100); }) == 0) {
      checked("SF_Write", path, [&] { return pf.SF_Write("FuzzNew", 0, buf.data(), 100); });
      checked("SF_Resize", path, [&] { return pf.SF_Resize("FuzzNew", 300); });
      checked("SF_Rename", path, [&] { return pf.SF_Rename("FuzzNew", "FuzzOld"); });
    }
    checked("SF_Delete", path, [&] { return pf.SF_Delete("GIS"); });
    checked("Pack", path, [&] { return pf.Pack(); });
  }

  // The layer list of the project as it came.
  const std::string layers = fuzz::WriteInput("layers.prj", data, size);
  if (checked("GIS_Create", layers, [&] { return GIS_Create(layers.c_str()); }) >= 0) {
    checked("GIS_Save", layers, [&] { return GIS_Save(layers.c_str()); });
  }
  GIS_Destroy(nullptr);
  return 0;
}
