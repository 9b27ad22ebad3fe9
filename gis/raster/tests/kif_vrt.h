// Test-side description of a strip KIF file for GDAL: a raw VRT whose bands
// are the file's channels, read from the main header at literal offsets, so
// that GDAL reads the samples where the layout puts them. Shared by the
// tests that compare with GDAL and by the benchmarks that run GDAL on the
// same samples.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace kiftest {

// The layout fields of a strip file's main header.
struct RawLayout {
  std::int32_t first_col = 0, last_col = 0, first_row = 0, last_row = 0, n_channels = 0;
  std::int16_t bytes_per_sample = 0;
  double origin_x = 0, origin_y = 0, cell_x = 0, cell_y = 0;
  std::int32_t data_offset = 0, line_bytes = 0;
};

// Reads the layout of `kif_path`; false when the header cannot be read.
inline bool ReadRawLayout(const std::string& kif_path, RawLayout* out) {
  char h[256];
  std::ifstream in(kif_path, std::ios::binary);
  if (!in.read(h, sizeof h)) return false;
  auto get = [&](std::size_t at, auto* v) { std::memcpy(v, h + at, sizeof *v); };
  get(32, &out->first_col);
  get(36, &out->last_col);
  get(40, &out->first_row);
  get(44, &out->last_row);
  get(48, &out->n_channels);
  get(54, &out->bytes_per_sample);
  get(56, &out->origin_x);
  get(64, &out->origin_y);
  get(72, &out->cell_x);
  get(80, &out->cell_y);
  get(220, &out->data_offset);
  get(224, &out->line_bytes);
  return true;
}

// The VRT text: one raw band of GDAL type `gdal_type` ("Byte", "Int16",
// "Float32", ...) per channel, the geotransform from the grid (the origin
// is the centre of cell 0), and `srs` when given.
inline std::string RawVrt(const std::string& kif_path, const RawLayout& l, const std::string& gdal_type,
                          const std::string& srs = {}) {
  std::ostringstream v;
  v.precision(17);
  v << "<VRTDataset rasterXSize=\"" << l.last_col - l.first_col + 1 << "\" rasterYSize=\""
    << l.last_row - l.first_row + 1 << "\">\n";
  if (!srs.empty()) v << "  <SRS>" << srs << "</SRS>\n";
  v << "  <GeoTransform>" << l.origin_x + (l.first_col - 0.5) * l.cell_x << ", " << l.cell_x << ", 0, "
    << l.origin_y - (l.first_row - 0.5) * l.cell_y << ", 0, " << -l.cell_y << "</GeoTransform>\n";
  for (int ch = 1; ch <= l.n_channels; ++ch) {
    v << "  <VRTRasterBand dataType=\"" << gdal_type << "\" band=\"" << ch << "\" subClass=\"VRTRawRasterBand\">\n"
      << "    <SourceFilename relativeToVRT=\"0\">" << kif_path << "</SourceFilename>\n"
      << "    <ImageOffset>" << std::int64_t{l.data_offset} + std::int64_t{ch - 1} * l.line_bytes << "</ImageOffset>\n"
      << "    <PixelOffset>" << l.bytes_per_sample << "</PixelOffset>\n"
      << "    <LineOffset>" << std::int64_t{l.line_bytes} * l.n_channels << "</LineOffset>\n"
      << "    <ByteOrder>LSB</ByteOrder>\n  </VRTRasterBand>\n";
  }
  v << "</VRTDataset>\n";
  return v.str();
}

// Writes the raw VRT of `kif_path` to `vrt_path`; false on failure.
inline bool WriteRawVrt(const std::string& vrt_path, const std::string& kif_path, const std::string& gdal_type,
                        const std::string& srs = {}) {
  RawLayout l;
  if (!ReadRawLayout(kif_path, &l)) return false;
  std::ofstream out(vrt_path);
  out << RawVrt(kif_path, l, gdal_type, srs);
  return out.good();
}

}  // namespace kiftest
