// Test-side writers of map files (KIF and QAF images, vector sets, data
// logs) with every field at its literal offset, a fresh folder per test and
// a GIS that is created before and destroyed after each test.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "gis/display/gis_layers.h"
#include "gis/raster/tests/kif_bytes.h"

namespace layertest {

using kiftest::Bytes;

// A georeference record: geographic, with the zone telling records apart.
inline Bytes GeoBytes(int zone) {
  Bytes g(512);
  g.text(36, "Geographic");
  g.i32(80, 1);
  g.i32(84, zone);
  g.i32(92, 100);
  return g;
}

inline void PutBytes(Bytes& b, std::size_t at, const Bytes& part) {
  b.resize(std::max(b.size(), at + part.size()));
  std::memcpy(&b.data()[at], part.data().data(), part.size());
}

// One KIF channel file and its optional label file.
struct KifSpec {
  kiftest::Head head;
  kiftest::Chan chan;
  int zone = 7;                 // georeference; coord_kind 0 in head: none
  std::string label_path;       // written into the channel's name block
  std::int32_t label_key = 0;
  std::int16_t value_class = 0, decimals = 0, scaled = 0;
  double scale_offset = 0, scale_divisor = 0;
  std::uint8_t unit = 0;
  std::string unit_name;
};

inline void WriteKif(const std::string& path, const KifSpec& s) {
  Bytes b = kiftest::MakeFile(s.head);
  kiftest::PutChan(b, 1, s.chan);
  const std::size_t at = kiftest::ChanAt(1);
  b.text(at + 64, s.unit_name);
  b.u8(at + 139, s.unit);
  b.i16(at + 142, s.scaled);
  b.f64(at + 144, s.scale_offset);
  b.f64(at + 152, s.scale_divisor);
  b.i16(at + 208, s.value_class);
  b.i16(at + 210, s.decimals);
  b.i32(at + 252, s.label_key);
  b.text(at + 1792, s.label_path);
  PutBytes(b, 1280, GeoBytes(s.zone));
  kiftest::WriteFile(path, b);
}

// The 128-byte header shared by the three files of a vector set.
inline Bytes VectorHead(const std::string& banner, std::int32_t key, std::size_t length) {
  Bytes b(length);
  b.text(0, banner);
  b.text(24, "i86");
  b.text(32, "2.0");
  b.i32(40, key);
  return b;
}

// A vector set "<base>.ZRB_VOB/_VTX/_VLB" with its extent and keys.
struct VectorSpec {
  std::int32_t key = 4711, vertex_key = 4711, label_key = 4711;
  bool label_file = true;
  int zone = 7;
  double xmin = 10, xmax = 20, ymin = 30, ymax = 40;
};

inline void WriteVectorSet(const std::string& base, const VectorSpec& s) {
  Bytes obj = VectorHead("Kor-V Vector Objects", s.key, 3200);
  obj.f64(96, s.xmin);
  obj.f64(104, s.xmax);
  obj.f64(112, s.ymin);
  obj.f64(120, s.ymax);
  obj.text(128, base + ".ZRB_VTX");
  obj.text(384, base + ".ZRB_VLB");
  PutBytes(obj, 1152, GeoBytes(s.zone));
  kiftest::WriteFile(base + ".ZRB_VOB", obj);
  Bytes vtx = VectorHead("Kor-V Vector Vertices", s.vertex_key, 640);
  PutBytes(vtx, 128, GeoBytes(s.zone));
  kiftest::WriteFile(base + ".ZRB_VTX", vtx);
  ::unlink((base + ".ZRB_VLB").c_str());
  if (!s.label_file) return;
  Bytes vlb = VectorHead("Kor-V Vector Labels", s.label_key, 640);
  PutBytes(vlb, 128, GeoBytes(s.zone));
  kiftest::WriteFile(base + ".ZRB_VLB", vlb);
}

// A data log header.
inline void WriteLog(const std::string& path, int zone, double xmin, double xmax, double ymin, double ymax,
                     std::size_t length = 640) {
  Bytes b(640);
  b.text(0, "QLog98");
  b.text(16, "2.0");
  b.text(24, "i86");
  b.f64(80, xmin);
  b.f64(88, xmax);
  b.f64(96, ymin);
  b.f64(104, ymax);
  PutBytes(b, 112, GeoBytes(zone));
  b.resize(length);
  kiftest::WriteFile(path, b);
}

// A QAF image with one or more channels.
struct QafSpec {
  std::string version = "3.0";
  std::int32_t channels = 1;
  std::int16_t data_type = 2;
  double valid_min = 0, valid_max = 0;
  int zone = 7;
  std::int16_t coord_kind = 2;
};

inline void WriteQaf(const std::string& path, const QafSpec& s) {
  Bytes b(static_cast<std::size_t>(3072 + 4096 * s.channels));
  b.text(0, "Nevira BIP Image");
  b.text(16, s.version);
  b.text(24, "80i86");
  b.i32(32, 1);
  b.i32(36, 10);
  b.i32(40, 1);
  b.i32(44, 20);
  b.i32(48, s.channels);
  b.i16(52, s.data_type);
  b.f64(56, 500);
  b.f64(64, 900);
  b.f64(72, 2);
  b.f64(80, 4);
  b.i16(216, s.coord_kind);
  b.i32(240, 1280);
  PutBytes(b, 1280, GeoBytes(s.zone));
  const std::size_t at = 3072;
  b.text(at + 32, "Backscatter");
  b.text(at + 64, "dB");
  b.u8(at + 129, 1);
  b.f64(at + 184, s.valid_min);
  b.f64(at + 192, s.valid_max);
  kiftest::WriteFile(path, b);
}

// A folder per test and a GIS in memory for its life.
class GisTest : public kiftest::TempDir {
 protected:
  void SetUp() override {
    kiftest::TempDir::SetUp();
    GIS_Destroy(nullptr);
    ASSERT_EQ(GIS_Create(nullptr), 0);
  }
  void TearDown() override {
    GIS_Destroy(nullptr);
    kiftest::TempDir::TearDown();
  }
};

}  // namespace layertest
