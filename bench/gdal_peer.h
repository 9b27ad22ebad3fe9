// GDAL's side of the image read and render benchmarks: the benchmark
// images written as uncompressed GeoTIFFs (one row per strip, or tiles of
// 1,024 x 1,024) and read back through GDALRasterIO with GDAL's default
// block cache.
#pragma once

#include <cpl_conv.h>
#include <gdal.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/kif_bench_file.h"

namespace bench {

// The GeoTIFF twins of the KIF images.
inline const std::string& StripTiffPath() {
  static const std::string path = ScratchPath("strip.tif");
  return path;
}
inline const std::string& TiledTiffPath() {
  static const std::string path = ScratchPath("tiled.tif");
  return path;
}

// Registers GDAL's drivers once. Opening a file does not list its folder
// (the scratch folder is shared with other programs), so GDAL pays for the
// file alone, as our reader does.
inline void InitGdal() {
  static const bool done = [] {
    CPLSetConfigOption("GDAL_DISABLE_READDIR_ON_OPEN", "EMPTY_DIR");
    GDALAllRegister();
    return true;
  }();
  (void)done;
}

// Writes a `cells` x `cells` 8-bit GeoTIFF holding Sample(col, row), with
// one row per strip or tiles of `tile` x `tile`.
inline void MakeGeoTiff(const std::string& path, int cells, bool tiled, int tile) {
  InitGdal();
  GDALDriverH gtiff = GDALGetDriverByName("GTiff");
  if (gtiff == nullptr) throw std::runtime_error("GDAL has no GTiff driver");
  const std::string bx = "BLOCKXSIZE=" + std::to_string(tile), by = "BLOCKYSIZE=" + std::to_string(tiled ? tile : 1);
  std::vector<const char*> options{"COMPRESS=NONE", by.c_str()};
  if (tiled) options.insert(options.end(), {"TILED=YES", bx.c_str()});
  options.push_back(nullptr);
  GDALDatasetH ds = GDALCreate(gtiff, path.c_str(), cells, cells, 1, GDT_Byte, const_cast<char**>(options.data()));
  if (ds == nullptr) throw std::runtime_error("cannot create " + path);
  const int band = tiled ? tile : std::max(1, (1 << 20) / cells);
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(band) * static_cast<std::size_t>(cells));
  bool ok = true;
  for (int r0 = 0; ok && r0 < cells; r0 += band) {
    const int n = std::min(band, cells - r0);
    for (int k = 0; k < n; ++k)
      for (int c = 0; c < cells; ++c) rows[static_cast<std::size_t>(k) * cells + c] = Sample(c + 1, r0 + k + 1);
    ok = GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Write, 0, r0, cells, n, rows.data(), cells, n, GDT_Byte, 0, 0) ==
         CE_None;
  }
  GDALClose(ds);
  if (!ok) throw std::runtime_error("cannot write " + path);
}

// An open GeoTIFF, closed (and its cached blocks dropped) at scope end.
class GdalFile {
 public:
  explicit GdalFile(const std::string& path) : ds_(GDALOpen(path.c_str(), GA_ReadOnly)) {}
  ~GdalFile() {
    if (ds_ != nullptr) GDALClose(ds_);
  }
  GdalFile(const GdalFile&) = delete;
  GdalFile& operator=(const GdalFile&) = delete;
  GDALRasterBandH band() const { return ds_ == nullptr ? nullptr : GDALGetRasterBand(ds_, 1); }

 private:
  GDALDatasetH ds_;
};

// Every row of the file, one GDALRasterIO call per row; false on failure.
inline bool GdalRowPass(const std::string& path, int cells, std::uint8_t* line) {
  GdalFile f(path);
  if (f.band() == nullptr) return false;
  for (int r = 0; r < cells; ++r) {
    if (GDALRasterIO(f.band(), GF_Read, 0, r, cells, 1, line, cells, 1, GDT_Byte, 0, 0) != CE_None) return false;
  }
  return true;
}

// The whole image into a `width` x `height` buffer with nearest
// resampling, then each sample through `colours` into `image`.
inline bool GdalOverview(const std::string& path, int cells, int width, int height, std::uint8_t* samples,
                         const std::uint32_t* colours, std::uint32_t* image) {
  GdalFile f(path);
  if (f.band() == nullptr) return false;
  GDALRasterIOExtraArg extra;
  INIT_RASTERIO_EXTRA_ARG(extra);
  extra.eResampleAlg = GRIORA_NearestNeighbour;
  if (GDALRasterIOEx(f.band(), GF_Read, 0, 0, cells, cells, samples, width, height, GDT_Byte, 0, 0, &extra) !=
      CE_None) {
    return false;
  }
  const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  for (std::size_t i = 0; i < n; ++i) image[i] = colours[samples[i]];
  return true;
}

}  // namespace bench
