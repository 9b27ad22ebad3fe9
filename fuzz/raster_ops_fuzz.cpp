// KIF files through the raster operations: class counts (stored back into
// the file), counts inside a polygon, slope angles into a new file, a map
// window cut into a new file, channel copies from and into the input (into
// it also from a copy of it whose channel records differ), a channel
// filled with one value, the header's records written back by the
// file-level functions and by C_KIF's setters, and the associated files
// found again; a write that is refused leaves the input as it was, and the
// input keeps its length throughout.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "gis/raster/kif_access.h"
#include "gis/raster/kif_area.h"
#include "gis/raster/kif_coords.h"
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

// Slope and extraction work on every cell of their window, and a header of
// a few bytes can declare billions of them (a tiled file holds none of
// them). As a program asks for what it shows, the target takes at most
// kShown columns and rows from the first cell: the map window
// {x_min, x_max, y_min, y_max} of those cells, true when the whole image
// lies inside it. An image whose header does not read keeps the window
// given.
constexpr std::int64_t kShown = 256;

bool ShownWindow(const std::string& path, double window[4]) {
  C_KIF k;
  if (k.Open(path.c_str(), 1, 0, nullptr) != 0) return true;
  KIF_HEAD h;
  k.GetMainHeader(&h);
  const std::int64_t last_col = std::min<std::int64_t>(h.last_col, std::int64_t{h.first_col} + kShown - 1);
  const std::int64_t last_row = std::min<std::int64_t>(h.last_row, std::int64_t{h.first_row} + kShown - 1);
  const double x0 = FileX_2_MapX(&h, h.first_col), x1 = FileX_2_MapX(&h, static_cast<LONG>(last_col));
  const double y0 = FileY_2_MapY(&h, static_cast<LONG>(last_row)), y1 = FileY_2_MapY(&h, h.first_row);
  window[0] = std::min(x0, x1), window[1] = std::max(x0, x1);
  window[2] = std::min(y0, y1), window[3] = std::max(y0, y1);
  return last_col == h.last_col && last_row == h.last_row;
}

// The records of channel 1 written back through C_KIF as a program sets
// them: what could be read, else a fixed pattern. The thematic classes are
// written with their stored count and then with one more or one fewer, so
// that the count in the channel header is rewritten with them; the names
// with both flags turned over, so that the header is rewritten with them.
void SetChannelRecords(C_KIF& k, const std::string& path) {
  auto checked = [&](const char* what, const std::function<int()>& call) {
    fuzz::RefusalKeepsFile(what, path, call);
  };
  KIF_CHAN_HEAD head;
  if (k.GetChanHeader(&head) == 0) checked("SetChanHeader", [&] { return k.SetChanHeader(&head); });
  short lut[3][256];
  if (k.GetLUT(lut) != 0) std::memset(lut, 0x5A, sizeof lut);
  checked("SetLUT", [&] { return k.SetLUT(lut); });
  char comments[1024];
  if (k.GetMainComments(comments) != 0) std::memset(comments, 'm', sizeof comments);
  checked("SetMainComments", [&] { return k.SetMainComments(comments); });
  if (k.GetChanComments(comments) != 0) std::memset(comments, 'c', sizeof comments);
  checked("SetChanComments", [&] { return k.SetChanComments(comments); });
  THM_TABLE classes[256];
  std::memset(classes, 0x5A, sizeof classes);
  const int count = std::max(k.GetThematic(classes), 0);
  checked("SetThematic (stored count)", [&] { return k.SetThematic(count, classes); });
  checked("SetThematic (other count)", [&] { return k.SetThematic(count < 256 ? count + 1 : count - 1, classes); });
  unsigned char products[512];
  if (k.GetProductRecords(products) != 0) std::memset(products, 0x5A, sizeof products);
  checked("SetProductRecords", [&] { return k.SetProductRecords(products); });
  checked("FindAssociatedFiles", [&] { return k.FindAssociatedFiles(); });
  KIF_NAMES names;
  if (k.GetKIFNames(&names) != 0) {
    std::memset(&names, 0, sizeof names);
    std::memset(names.label_path, 'l', sizeof names.label_path - 1);
  }
  names.label_flag = names.label_flag == 0;
  names.database_flag = names.database_flag == 0;
  checked("SetKIFNames", [&] { return k.SetKIFNames(&names); });
}

// A copy of the input as it stands, as file `name`, whose channel 1
// records differ from the input's: another title, look-up table, comments,
// classes and product records, and a valid range wider at both ends. A
// channel copy from it gives the input records to take: all of them into a
// channel without data, the wider range into one with data.
std::string OtherRecords(const std::string& input, const char* name) {
  const std::string bytes = fuzz::ReadFileBytes(input);
  const std::string path =
      fuzz::WriteInput(name, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  C_KIF k;
  if (k.Open(path.c_str(), 1, 1, nullptr) != 0) return path;
  KIF_CHAN_HEAD head;
  if (k.GetChanHeader(&head) == 0) {
    std::snprintf(head.title, sizeof head.title, "Other");
    head.valid_min -= 1;
    head.valid_max += 1;
    k.SetChanHeader(&head);
  }
  short lut[3][256];
  std::memset(lut, 0x3C, sizeof lut);
  k.SetLUT(lut);
  char comments[1024];
  std::memset(comments, 'o', sizeof comments);
  k.SetChanComments(comments);
  THM_TABLE classes[3];
  std::memset(classes, 0x3C, sizeof classes);
  k.SetThematic(3, classes);
  unsigned char products[512];
  std::memset(products, 0x3C, sizeof products);
  k.SetProductRecords(products);
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input = fuzz::WriteInput("input.ZRB_QIF", data, size);
  const std::string out = fuzz::PathOf("out.ZRB_QIF");
  const std::string valid = fuzz::PathOf("valid.ZRB_QIF");

  for (int channel = 1; channel <= 2; ++channel) {
    fuzz::RefusalKeepsFile("KIF_DIM", input, [&] { return KIF_DIM(input.c_str(), channel); });
  }
  double area[256];
  ULONG hist[256];
  char buf[96];
  const double poly[] = {-5, 5, 40, 3, 20, -30, -5, 5};
  KIF_AREA(area, hist, 0, 100, input.c_str(), 1, 4, poly, buf, sizeof buf);

  double window[4] = {-1e6, 1e6, -1e6, 1e6};
  const bool whole = ShownWindow(input, window);
  std::vector<double> work(64);
  std::remove(out.c_str());
  KIF_Slope(input.c_str(), out.c_str(), work.data(), static_cast<int>(work.size() * 8), 1, 1,
            whole ? nullptr : window);
  KIF_Slope(input.c_str(), input.c_str(), work.data(), static_cast<int>(work.size() * 8), 1, 2, window);

  std::remove(out.c_str());
  DllImage_Extract(nullptr, input.c_str(), out.c_str(), 1, window[3], window[0], window[1], window[2]);

  MakeValid(valid);
  KIF_Copy(valid.c_str(), 1, input.c_str(), 1, 2);
  fuzz::RefusalKeepsFile("KIF_Copy from a valid file", input,
                         [&] { return KIF_Copy(input.c_str(), 1, valid.c_str(), 1, 1); });
  const std::string other = OtherRecords(input, "other.ZRB_QIF");
  for (unsigned flags : {0u, 2u}) {
    fuzz::RefusalKeepsFile("KIF_Copy from other records", input,
                           [&] { return KIF_Copy(input.c_str(), 1, other.c_str(), 1, flags); });
  }
  std::remove(out.c_str());

  KIF_SET(input.c_str(), 1, 7, work.data(), static_cast<int>(work.size() * 8));

  // The records the header places are written where it places them, as a
  // program setting them does (what could be read is written back).
  GEO_REC geo{};
  KIF_GEO(0, &geo, input.c_str());
  fuzz::RefusalKeepsFile("KIF_GEO", input, [&] { return KIF_GEO(1, &geo, input.c_str()); });
  KIF_CHAN_HEAD chan{};
  KIF_CHAN(0, &chan, 1, input.c_str());
  fuzz::RefusalKeepsFile("KIF_CHAN", input, [&] { return KIF_CHAN(1, &chan, 1, input.c_str()); });
  std::int16_t lut[3][256] = {};
  KIF_LUT(0, 1, lut, input.c_str());
  fuzz::RefusalKeepsFile("KIF_LUT", input, [&] { return KIF_LUT(1, 1, lut, input.c_str()); });
  {
    // The files a label path and a link database may be found again as:
    // the image's vertex file and a database beside it.
    static const bool companions = [] {
      const std::uint8_t byte = 0;
      fuzz::WriteInput("input.ZRB_VTX", &byte, 1);
      fuzz::WriteInput("Links.MDB", &byte, 1);
      return true;
    }();
    (void)companions;
    C_KIF k;
    if (k.Open(input.c_str(), 1, 1, nullptr) == 0) SetChannelRecords(k, input);
  }

  // Every operation works inside the input: none may make it grow, however
  // far past its end its header places a record.
  if (std::filesystem::file_size(input) != size) std::abort();
  return 0;
}
