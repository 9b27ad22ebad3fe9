// GeoTIFF and world-file export of one KIF channel.
#include "kifutil/geotiff_export.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include <geotiffio.h>
#include <tiffio.h>
#include <xtiffio.h>

#include "gis/raster/kif_chain.h"
#include "gis/raster/kif_coords.h"
#include "gis/raster/kif_file.h"
#include "kifutil/epsg_codes.h"
#include "kifutil/kif_records.h"
#include "platform/base/file.h"
#include "platform/base/numbers.h"

namespace kifutil {
namespace {

constexpr int kOk = 0;
constexpr int kUnsupported = 1;
constexpr int kTagFailed = 2;
constexpr int kLutFailed = 3;
constexpr int kIoFailed = 4;

constexpr short kPixelIsArea = 1;
constexpr short kPixelIsPoint = 2;
constexpr int kMetre = 9001;
constexpr int kDegree = 9102;
constexpr int kCtMercator = 7;

constexpr char kSoftware[] = "Veltra GEotiff Production Version 1.0";

// The keyword vocabulary of the description text.
constexpr const char* kKeywords[31] = {
    "IMAGETIME", "CONTACTNUM", "SENSOR", "PROG", "VERSION", "MISSIONID", "MISSIONDATE", "MEDIAID",
    "MEDIADATE", "SEGNO", "SEGID", "SEGSTART", "SEGEND", "IMAGENO", "SPEED", "XVEL",
    "YVEL", "XPOS", "YPOS", "HEADING", "COURSE", "ROLL", "PITCH", "YAWRATE",
    "PITCHRATE", "DEPTH", "ALTITUDE", "MONSIDE", "GEOREF_MAPPING", "GEOREF_COORDINATE_TYPE", "AUDIT_TRAIL",
};
enum Keyword { kContactNum = 1, kSpeed = 14, kHeading = 19, kRoll = 21, kPitch = 22, kDepth = 25, kAltitude = 26 };

bool FieldIs(const char* field, std::size_t width, const char* text) {
  const std::size_t n = std::strlen(text);
  return n <= width && std::strncmp(field, text, width) == 0 && (n == width || field[n] == '\0');
}

// Closes what the export opened, on every path.
struct Resources {
  int kif = -1;
  TIFF* tif = nullptr;
  GTIF* gtif = nullptr;
  ~Resources() {
    if (gtif != nullptr) GTIFFree(gtif);
    if (tif != nullptr) XTIFFClose(tif);
    plat::CloseDescriptor(kif);
  }
};

// A 16-bit sample as a palette index: the valid range maps to 1..255, 0 and
// values outside the range are 0 (no data), an empty range gives 1.
std::uint8_t ScaleSample(std::uint16_t v, double lo, double hi) {
  if (v == 0 || v < lo || v > hi) return 0;
  if (hi == lo) return 1;
  const double index = std::trunc((v - lo) / (hi - lo) * 254.0 + 1.0);
  return static_cast<std::uint8_t>(std::clamp(std::isnan(index) ? 1.0 : index, 1.0, 255.0));
}

bool SetShortKey(GTIF* gtif, geokey_t key, int value) {
  return GTIFKeySet(gtif, key, TYPE_SHORT, 1, value) != 0;
}

bool SetDoubleKey(GTIF* gtif, geokey_t key, double value) {
  return GTIFKeySet(gtif, key, TYPE_DOUBLE, 1, value) != 0;
}

// The projection parameters of a Mercator record (latitude of true scale in
// geo_parallel1, the equator when 0).
bool SetMercatorKeys(GTIF* gtif, const GEO_REC& geo) {
  bool ok = SetShortKey(gtif, GeographicTypeGeoKey, GeographicCsType(geo.datum_code)) &&
            SetShortKey(gtif, ProjectionGeoKey, kUserDefined) &&
            SetShortKey(gtif, ProjCoordTransGeoKey, kCtMercator) &&
            SetDoubleKey(gtif, ProjNatOriginLongGeoKey, geo.geo_meridian) &&
            SetDoubleKey(gtif, ProjNatOriginLatGeoKey, 0.0);
  if (ok && geo.geo_parallel1 != 0.0) {
    ok = SetDoubleKey(gtif, ProjStdParallel1GeoKey, geo.geo_parallel1);
  } else if (ok) {
    ok = SetDoubleKey(gtif, ProjScaleAtNatOriginGeoKey, 1.0);
  }
  return ok && SetDoubleKey(gtif, ProjFalseEastingGeoKey, geo.false_easting) &&
         SetDoubleKey(gtif, ProjFalseNorthingGeoKey, geo.false_northing);
}

// Whether the keys can describe a georeference: kOk; kUnsupported when it
// has no code the export can write; kTagFailed for the transverse Mercator
// family without an EPSG code, which the keys do not describe further.
int KeysRefusal(const GEO_REC& geo) {
  if (ProjectedCsType(geo) == 0) return kUnsupported;
  return geo.geo_proj_code / 100 == 34 ? kTagFailed : kOk;
}

// Writes the GeoTIFF keys, the tie point and the pixel scale. (x_left,
// y_top) is the centre of the first exported cell.
int WriteGeoKeys(const KIF_CHAN_HEAD& chan, const KIF_HEAD& head, const GEO_REC& geo, GTIF* gtif,
                 const char* /*tiffPath*/, TIFF* tif, short rasterType, double x_left, double /*x_right*/,
                 double /*y_bottom*/, double y_top) {
  if (const int rc = KeysRefusal(geo); rc != kOk) return rc;
  if (!SetShortKey(gtif, GTModelTypeGeoKey, ModelTypeProjected) || !SetShortKey(gtif, GTRasterTypeGeoKey, rasterType) ||
      !SetShortKey(gtif, ProjectedCSTypeGeoKey, ProjectedCsType(geo)) ||
      !SetShortKey(gtif, ProjLinearUnitsGeoKey, kMetre) || !SetShortKey(gtif, GeogAngularUnitsGeoKey, kDegree)) {
    return kTagFailed;
  }
  if (geo.geo_proj_code / 100 == 18 && !SetMercatorKeys(gtif, geo)) return kTagFailed;
  if (rasterType == kPixelIsPoint) SetShortKey(gtif, VerticalUnitsGeoKey, kMetre);

  double z = 0.0;
  double zScale = 0.0;
  if (rasterType == kPixelIsPoint) {
    if (chan.scaled == 0) {
      zScale = 1.0;
    } else if (chan.scaled == 1 && chan.scale_divisor == 0.0) {
      z = chan.scale_offset;
    } else if (chan.scaled == 1) {
      z = (chan.scale_offset + chan.valid_min) / chan.scale_divisor;
      zScale = (chan.valid_max - chan.valid_min) / (chan.scale_divisor * 254.0);
    }
  }
  // Pixel-is-area rasters are tied at the outer corner of the first cell,
  // pixel-is-point rasters at its centre: both then agree with the world file.
  double x = x_left;
  double y = y_top;
  if (rasterType == kPixelIsArea) {
    x -= head.cell_x / 2.0;
    y += head.cell_y / 2.0;
  }
  double tie[6] = {0.0, 0.0, 0.0, x, y, z};
  double scale[3] = {head.cell_x, head.cell_y, zScale};
  if (TIFFSetField(tif, TIFFTAG_GEOTIEPOINTS, 6, tie) != 1) return kTagFailed;
  if (TIFFSetField(tif, TIFFTAG_GEOPIXELSCALE, 3, scale) != 1) return kTagFailed;
  if (GTIFWriteKeys(gtif) == 0) return kTagFailed;
  return kOk;
}

// The export window in columns and rows of the file.
struct Window {
  std::int32_t first_col, last_col, first_row, last_row;
  std::int64_t columns() const { return std::int64_t{last_col} - first_col + 1; }
  std::int64_t rows() const { return std::int64_t{last_row} - first_row + 1; }
};

// A TIFF file of 32-bit offsets holds the window's pixels (one byte a
// cell), a strip offset and byte count (8 bytes) for at most every row, and
// its header, tags and palette (well within 1 MiB). The description records
// columns and rows as 32-bit values.
bool FitsTiff(const Window& w) {
  constexpr std::int64_t kTiffMaxBytes = 0xFFFFFFFF;
  constexpr std::int64_t kTagBytes = std::int64_t{1} << 20;
  constexpr std::int64_t kMax32 = std::numeric_limits<std::int32_t>::max();
  return w.columns() <= kMax32 && w.rows() <= kMax32 && w.columns() + 8 <= (kTiffMaxBytes - kTagBytes) / w.rows();
}

Window ExportWindow(const KIF_HEAD& h, double x_min, double x_max, double y_min, double y_max) {
  if (x_min == 0.0 && x_max == 0.0 && y_min == 0.0 && y_max == 0.0) {
    return {h.first_col, h.last_col, h.first_row, h.last_row};
  }
  Window w{kif::TruncToInt32((x_min - h.origin_x) / h.cell_x), kif::TruncToInt32((x_max - h.origin_x) / h.cell_x),
           kif::TruncToInt32((h.origin_y - y_max) / h.cell_y), kif::TruncToInt32((h.origin_y - y_min) / h.cell_y)};
  // The part of the window inside the image; empty when they do not meet.
  w.first_col = std::max(w.first_col, h.first_col);
  w.last_col = std::min(w.last_col, h.last_col);
  w.first_row = std::max(w.first_row, h.first_row);
  w.last_row = std::min(w.last_row, h.last_row);
  return w;
}

int SetImageTags(TIFF* tif, const char* tiffPath, const Window& w, const KIF_HEAD& head) {
  if (TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(w.columns())) != 1 ||
      TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(w.rows())) != 1 ||
      TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8) != 1 || TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) != 1 ||
      TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE) != 1 ||
      TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE) != 1 ||
      TIFFSetField(tif, TIFFTAG_DOCUMENTNAME, tiffPath) != 1) {
    return kTagFailed;
  }

  CONTACT_RECORD record{};
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  record.year = static_cast<std::uint16_t>(utc.tm_year + 1900);
  record.month = static_cast<std::uint8_t>(utc.tm_mon + 1);
  record.day = static_cast<std::uint8_t>(utc.tm_mday);
  record.hour = static_cast<std::uint8_t>(utc.tm_hour);
  record.minute = static_cast<std::uint8_t>(utc.tm_min);
  record.second = static_cast<std::uint8_t>(utc.tm_sec);
  GEOREF_MAPPING mapping{};
  mapping.x = FileX_2_MapX(&head, head.first_col);
  mapping.y = FileY_2_MapY(&head, head.first_row);
  mapping.cell = head.cell_x;
  mapping.columns = static_cast<std::int32_t>(w.columns());
  mapping.rows = static_cast<std::int32_t>(w.rows());
  mapping.bytes_per_sample = head.bytes_per_sample;
  mapping.params[2] = 1.0;
  mapping.params[3] = 1.0;
  char* text = nullptr;
  if (GetTag270String(&record, &mapping, FieldIs(head.x_unit, sizeof head.x_unit, "meters") ? 1 : 0, &text) != 0) {
    return kTagFailed;
  }
  const int described = TIFFSetField(tif, TIFFTAG_IMAGEDESCRIPTION, text);
  std::free(text);
  if (described != 1) return kTagFailed;
  return kOk;
}

int SetPaletteTags(TIFF* tif, const std::int16_t (&lut)[3][256]) {
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y:%m:%d %H:%M:%S", &local);
  std::uint16_t planes[3][256];
  for (int p = 0; p < 3; ++p) {
    for (int i = 0; i < 256; ++i) planes[p][i] = static_cast<std::uint16_t>(lut[p][i] * 65535 / 255);
  }
  if (TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1) != 1 ||
      TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0)) != 1 ||
      TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) != 1 ||
      TIFFSetField(tif, TIFFTAG_SOFTWARE, kSoftware) != 1 || TIFFSetField(tif, TIFFTAG_DATETIME, stamp) != 1 ||
      TIFFSetField(tif, TIFFTAG_COLORMAP, planes[0], planes[1], planes[2]) != 1) {
    return kTagFailed;
  }
  return kOk;
}

// The world file's path beside an image: its extension replaced by ".TFW".
std::string WorldFilePath(const char* imagePath) {
  std::string path = imagePath;
  const std::size_t slash = path.find_last_of("/\\");
  const std::size_t dot = path.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.resize(dot);
  return path + ".TFW";
}

// A world file, opened before anything is written so that a name it cannot
// take (a folder, a file that cannot be written) is found while every
// output is as it was: an existing file keeps its bytes until write()
// empties it.
class WorldFile {
 public:
  WorldFile() = default;
  ~WorldFile() { plat::CloseDescriptor(fd_); }
  WorldFile(const WorldFile&) = delete;
  WorldFile& operator=(const WorldFile&) = delete;

  // Opens the file at `path`, creating it when missing: false, with
  // nothing touched, when it cannot be opened for writing.
  bool open(const std::string& path) {
    path_ = path;
    const bool existed = plat::PathExists(path);
    fd_ = plat::OpenDescriptor(path, plat::OpenMode::OpenOrCreate);
    made_ = fd_ >= 0 && !existed;
    return fd_ >= 0;
  }
  // Empties the file and writes its lines (cell width dx, two zero rotation
  // terms, -dy, the map x, y of the centre of the first cell), then closes
  // it: false when that fails.
  bool write(double x, double y, double dx, double dy) {
    // Lines end with a carriage return and a line feed.
    std::string text = plat::FormatC("%.014lf\r\n", dx);
    text += "0.00000000000000\r\n0.00000000000000\r\n";
    text += plat::FormatC("%.014lf\r\n", -dy);
    text += plat::FormatC("%.014lf\r\n", x);
    text += plat::FormatC("%.014lf\r\n", y);
    if (!plat::TruncateDescriptor(fd_, 0)) return false;
    made_ = true;
    const bool written = plat::WriteExactAt(fd_, 0, text.data(), text.size());
    return plat::CloseDescriptor(std::exchange(fd_, -1)) && written;
  }
  // Closes the file and removes it when this object created or emptied it.
  void discard() {
    plat::CloseDescriptor(std::exchange(fd_, -1));
    if (made_) plat::RemoveFile(path_);
  }

 private:
  std::string path_;
  int fd_ = -1;
  bool made_ = false;  // created or emptied here
};

// The files an export has made: the TIFF once created or emptied, and its
// world file once opened. A failed export removes the TIFF, and the world
// file when the export created or emptied it.
struct MadeFiles {
  std::string tif;
  WorldFile world;
  void remove() {
    if (!tif.empty()) plat::RemoveFile(tif);
    world.discard();
  }
};

// Every check comes before the TIFF or the world file is created or
// emptied: the look-up table, the KIF file and its channel, the window, the
// data type, the size, the georeference (geoKeys), the reading of the rows
// over the window, outputs that are not the KIF file or each other (links
// included), and a world file that can be opened for writing.
int Export(const char* tiffPath, const char* kifPath, int channel, bool geoKeys, bool worldFile, double x_min,
           double x_max, double y_min, double y_max, COLORREF background, MadeFiles* made) {
  std::int16_t lut[3][256];
  if (KIF_LUT(0, channel, lut, kifPath) < 0) return kLutFailed;
  lut[0][0] = GetRValue(background);
  lut[1][0] = GetGValue(background);
  lut[2][0] = GetBValue(background);

  Resources res;
  res.kif = kifPath != nullptr ? plat::OpenDescriptor(kifPath, plat::OpenMode::Read) : -1;
  if (res.kif < 0 || tiffPath == nullptr) return kIoFailed;
  KIF_HEAD head;
  KIF_CHAN_HEAD chan;
  if (!plat::ReadExactAt(res.kif, 0, &head, sizeof head) || channel < 1 || channel > head.n_channels ||
      !plat::ReadExactAt(res.kif, kif::ChanBlockOffset(head, channel), &chan, sizeof chan) ||
      !kif::HoldsDeclaredData(head, plat::DescriptorSize(res.kif))) {
    return kIoFailed;
  }
  const short rasterType = FieldIs(chan.kind_name, sizeof chan.kind_name, "SURFACE") ? kPixelIsPoint : kPixelIsArea;

  const Window w = ExportWindow(head, x_min, x_max, y_min, y_max);
  if (w.columns() < 1 || w.rows() < 1) return kIoFailed;
  // Unsigned 8- and 16-bit samples only, with the same size in both headers.
  const int sample = head.data_type == 1 ? 1 : head.data_type == 3 ? 2 : 0;
  if (sample == 0 || head.bytes_per_sample != sample || chan.bytes_per_sample != sample) return kIoFailed;
  // A window beyond what a TIFF file can hold is refused before anything is
  // made (a tiled file may declare any extent).
  if (!FitsTiff(w)) return kIoFailed;
  // A scanline is written whole; the channel's samples are read into it in
  // pieces.
  const std::int64_t piece = std::min(w.columns(), kif::kPieceSamples);
  std::vector<std::uint8_t> line, samples;
  try {
    line.resize(static_cast<std::size_t>(w.columns()));
    samples.resize(static_cast<std::size_t>(sample == 2 ? piece * sample : 0));
  } catch (const std::bad_alloc&) {
    return kIoFailed;
  }
  GEO_REC geo{};
  if (geoKeys) {
    if (!plat::ReadExactAt(res.kif, head.georec_offset, &geo, sizeof geo)) return kIoFailed;
    if (const int rc = KeysRefusal(geo); rc != kOk) return rc;
  }
  // The rows must be readable over the window (a tiled file without tiles,
  // or with records cut short there, is not).
  kif::LineReader reader;
  if (reader.open(res.kif, head, chan, channel) != 0 ||
      !LinesReadable(HandleFromFd(res.kif), head, chan, channel, {w.first_col, w.last_col, w.first_row, w.last_row})) {
    return kIoFailed;
  }
  // Neither output may be the KIF file, nor the world file the TIFF.
  const std::string world = WorldFilePath(tiffPath);
  if (plat::SameFile(tiffPath, kifPath) ||
      (worldFile && (world == tiffPath || plat::SameFile(world, tiffPath) || plat::SameFile(world, kifPath)))) {
    return kIoFailed;
  }
  // The world file is opened, not yet emptied, before the TIFF is touched.
  if (worldFile && !made->world.open(world)) return kIoFailed;

  // The TIFF is created, or emptied when it exists, here: from now on a
  // failure removes it.
  const int fd = plat::OpenDescriptor(tiffPath, plat::OpenMode::CreateTruncate);
  if (fd < 0) return kIoFailed;
  made->tif = tiffPath;
  res.tif = XTIFFFdOpen(fd, tiffPath, "w");
  if (res.tif == nullptr) {
    plat::CloseDescriptor(fd);
    return kIoFailed;
  }
  res.gtif = GTIFNew(res.tif);
  if (res.gtif == nullptr) return kTagFailed;

  if (int rc = SetImageTags(res.tif, tiffPath, w, head); rc != kOk) return rc;
  if (int rc = SetPaletteTags(res.tif, lut); rc != kOk) return rc;

  const double x_left = w.first_col * head.cell_x + head.origin_x;
  const double x_right = w.last_col * head.cell_x + head.origin_x;
  const double y_bottom = head.origin_y - w.last_row * head.cell_y;
  const double y_top = head.origin_y - w.first_row * head.cell_y;
  if (geoKeys) {
    const int rc = WriteGeoKeys(chan, head, geo, res.gtif, tiffPath, res.tif, rasterType, x_left, x_right, y_bottom,
                                y_top);
    if (rc != kOk) return rc;
  }
  if (worldFile && !made->world.write(x_left, y_top, head.cell_x, head.cell_y)) return kIoFailed;

  for (std::int64_t i = 0; i < w.rows(); ++i) {
    const auto row = static_cast<int>(w.first_row + i);
    for (std::int64_t at = 0; at < w.columns(); at += piece) {
      const auto n = static_cast<int>(std::min(piece, w.columns() - at));
      const auto col = static_cast<int>(w.first_col + at);
      std::uint8_t* pixels = line.data() + at;
      if (reader.read(col, row, sample == 2 ? samples.data() : pixels, n) != 0) return kIoFailed;
      for (int j = 0; j < n && sample == 2; ++j) {
        std::uint16_t v;
        std::memcpy(&v, &samples[2 * static_cast<std::size_t>(j)], 2);
        pixels[j] = ScaleSample(v, chan.valid_min, chan.valid_max);
      }
    }
    if (TIFFWriteScanline(res.tif, line.data(), static_cast<std::uint32_t>(i), 0) < 0) return kIoFailed;
  }
  if (TIFFFlushData(res.tif) == 0 || TIFFFlush(res.tif) == 0) return kIoFailed;
  return kOk;
}

}  // namespace
}  // namespace kifutil

extern "C" {

KIFUTIL_API int newtiff3(const char* tiffPath, const char* kifPath, int /*unused1*/, int /*unused2*/, int channel,
                         int geoKeys, int worldFile, double x_min, double x_max, double y_min, double y_max,
                         COLORREF background) {
  kifutil::MadeFiles made;
  const int rc = kifutil::Export(tiffPath, kifPath, channel, geoKeys != 0, worldFile != 0, x_min, x_max, y_min,
                                 y_max, background, &made);
  // Removed once the export has closed them.
  if (rc != 0) made.remove();
  return rc;
}

KIFUTIL_API int newtiff2(const char* tiffPath, const char* kifPath, int unused1, int unused2, int channel,
                         int geoKeys, int worldFile, double x_min, double x_max, double y_min, double y_max) {
  return newtiff3(tiffPath, kifPath, unused1, unused2, channel, geoKeys, worldFile, x_min, x_max, y_min, y_max, 0);
}

KIFUTIL_API int newtiff(const char* tiffPath, const char* kifPath, int unused1, int unused2, int channel,
                        int geoKeys, int worldFile) {
  return newtiff3(tiffPath, kifPath, unused1, unused2, channel, geoKeys, worldFile, 0, 0, 0, 0, 0);
}

KIFUTIL_API int write_tfw(const char* imagePath, double x, double y, double dx, double dy) {
  if (imagePath == nullptr) return -1;
  kifutil::WorldFile world;
  if (!world.open(kifutil::WorldFilePath(imagePath))) return -1;
  if (world.write(x, y, dx, dy)) return 0;
  world.discard();
  return -1;
}

KIFUTIL_API int GetTag270String(const CONTACT_RECORD* record, const GEOREF_MAPPING* mapping, int coordinateType,
                                char** text) {
  using kifutil::kKeywords;
  std::string hex;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(mapping);
  for (std::size_t i = 0; i < sizeof(GEOREF_MAPPING); ++i) hex += plat::FormatC("%02X", bytes[i]);
  std::string keywords;
  if (record != nullptr) {
    const CONTACT_RECORD r = *record;
    keywords = plat::FormatC("%s=%04u-%02u-%02u-%02u:%02u:%.3lf, ", kKeywords[0], unsigned{r.year}, unsigned{r.month},
                             unsigned{r.day}, unsigned{r.hour}, unsigned{r.minute}, static_cast<double>(r.second));
    keywords += plat::FormatC("%s=%u, ", kKeywords[kifutil::kContactNum], unsigned{r.contact_number});
    keywords += plat::FormatC("%s=%.2f, ", kKeywords[kifutil::kHeading], double{r.heading});
    keywords += plat::FormatC("%s=%.2fm, ", kKeywords[kifutil::kDepth], double{r.depth});
    keywords += plat::FormatC("%s=%.2fm, ", kKeywords[kifutil::kAltitude], double{r.altitude});
    keywords += plat::FormatC("%s=%.2fkts, ", kKeywords[kifutil::kSpeed], double{r.speed});
    keywords += plat::FormatC("%s=%.2f, ", kKeywords[kifutil::kRoll], double{r.roll});
    keywords += plat::FormatC("%s=%.2f ", kKeywords[kifutil::kPitch], double{r.pitch});
  }
  const std::string result = plat::FormatC("%s, PROG=Noctavis, SENSOR=GEOREF, GEOREF_MAPPING=%s, GEOREF_COORDINATE_TYPE=%d, ",
                                           keywords.c_str(), hex.c_str(), coordinateType);
  char* block = static_cast<char*>(std::realloc(*text, keywords.size() + hex.size() + result.size() + 200));
  if (block == nullptr) return -1;
  std::memcpy(block, result.c_str(), result.size() + 1);
  *text = block;
  return 0;
}

}  // extern "C"
