// KIF files through the raster operations: class counts (stored back into
// the file), counts inside a polygon, slope angles into a new file, a map
// window cut into a new file, and channel copies from and into the input.
#include <cstdio>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "gis/raster/kif_area.h"
#include "gis/raster/kif_copy.h"
#include "gis/raster/kif_file.h"
#include "gis/raster/kif_slope.h"

namespace {

// A small valid strip file at `path`, made anew.
void MakeValid(const std::string& path) {
  std::remove(path.c_str());
  KIF_HEAD t{};
  t.first_col = 1, t.last_col = 6, t.first_row = 1, t.last_row = 5, t.n_channels = 1, t.data_type = 1;
  t.cell_x = 1, t.cell_y = 1;
  GEO_REC geo{};
  static const char comments[1024] = {};
  KIF_NEW(path.c_str(), &t, &geo, comments);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input = fuzz::WriteInput("input.ZRB_QIF", data, size);
  const std::string out = fuzz::PathOf("out.ZRB_QIF");
  const std::string valid = fuzz::PathOf("valid.ZRB_QIF");

  for (int channel = 1; channel <= 2; ++channel) KIF_DIM(input.c_str(), channel);
  double area[256];
  ULONG hist[256];
  char buf[96];
  const double poly[] = {-5, 5, 40, 3, 20, -30, -5, 5};
  KIF_AREA(area, hist, 0, 100, input.c_str(), 1, 4, poly, buf, sizeof buf);

  std::vector<double> work(64);
  std::remove(out.c_str());
  KIF_Slope(input.c_str(), out.c_str(), work.data(), static_cast<int>(work.size() * 8), 1, 1, nullptr);
  KIF_Slope(input.c_str(), input.c_str(), work.data(), static_cast<int>(work.size() * 8), 1, 2, nullptr);

  std::remove(out.c_str());
  DllImage_Extract(nullptr, input.c_str(), out.c_str(), 1, 1e6, -1e6, 1e6, -1e6);

  MakeValid(valid);
  KIF_Copy(valid.c_str(), 1, input.c_str(), 1, 2);
  KIF_Copy(input.c_str(), 1, valid.c_str(), 1, 1);
  std::remove(out.c_str());
  return 0;
}
