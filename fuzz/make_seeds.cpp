// Writes the seed inputs of the fuzz targets, one folder per target under
// the folder given as the argument, with the suite's own writers and the
// test fixtures' file builders: small valid files of every reader.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "converter/tests/mst_builder.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/kif_merge_input.h"
#include "fuzz/vector_set.h"
#include "geodesy/geo_rec.h"
#include "gis/core/proj_file.h"
#include "gis/display/gis_records.h"
#include "gis/display/tests/symbol_library.h"
#include "gis/display/tests/world_line_bytes.h"
#include "gis/raster/colour_tables.h"
#include "gis/raster/qaf_file.h"
#include "gis/raster/tests/kif_bytes.h"
#include "gis/raster/tests/uif_bytes.h"
#include "gis/vector/tests/vec1_bytes.h"
#include "gis/vector/dbase_table.h"
#include "mosaic/mosaic_file.h"
#include "mosaic/tests/mosaic_test_support.h"
#include "platform/base/ini.h"

namespace fs = std::filesystem;

namespace {

// Turns small hand-made data sets into files at <corpus folder>/<target>/<name>. Each group of
// seeds is either assembled in memory by a byte builder or written to a scratch path by the
// suite's own writer and read back; both ways end in Seed, which puts the bytes under this root.
// main must set the root before the first group runs. Some targets take a leading byte that
// selects how the rest is used, so their seeds carry that byte in front of the file's contents.
fs::path g_out;

// Truncates a file of the same name, so a second run into the same folder replaces its seeds, and
// two seeds of one target need different names.
void Seed(const std::string& target, const std::string& name, const std::string& bytes) {
  fs::create_directories(g_out / target);
  std::ofstream(g_out / target / name, std::ios::binary | std::ios::trunc) << bytes;
}

// Takes size() as a byte count, so the container must hold one-byte elements in contiguous
// storage.
template <typename Container>
void SeedBytes(const std::string& target, const std::string& name, const Container& b) {
  Seed(target, name, std::string(reinterpret_cast<const char*>(b.data()), b.size()));
}

// Strip and tiled KIF files, one of version 3.0; also the seeds of the
// readers that take KIF files.
void KifSeeds() {
  kiftest::Head h;
  h.n_channels = 2;
  kiftest::Bytes strip = kiftest::MakeFile(h);
  kiftest::PutChan(strip, 1, {.data_type = 1, .bytes_per_sample = 1, .valid_min = 0, .valid_max = 200});
  kiftest::PutChan(strip, 2, {.data_type = 1, .bytes_per_sample = 1, .valid_min = 0, .valid_max = 200});
  // Fills from the data offset on, leaving the headers alone. The values run from 0 to 250, so
  // samples on both sides of valid_max 200 occur.
  for (std::size_t i = static_cast<std::size_t>(kiftest::DataOffset(h)); i < strip.size(); ++i) strip.u8(i, i % 251);
  kiftest::Head t = h;
  // Zero line bytes is what marks a file as tiled; the samples then come from the tiles appended
  // below.
  t.line_bytes = 0;
  t.n_channels = 1;
  kiftest::Bytes tiled = kiftest::MakeFile(t);
  kiftest::PutChan(tiled, 1, {.data_type = 1, .bytes_per_sample = 1, .valid_min = 0, .valid_max = 255});
  const std::size_t first = kiftest::AppendTile(tiled, 0, 1, 2, 1, 2, 2, {1, 2, 3, 4});
  // Linked to the first tile through the value its append returned. It covers columns 2 to 4 and
  // rows 2 to 3, six samples at 3 bytes a line, and so overlaps the first tile in the cell at
  // column 2, row 2.
  kiftest::AppendTile(tiled, first, 2, 4, 2, 3, 3, {5, 6, 7, 8, 9, 10});
  // Copied from the two-channel strip header, not the tiled one, so this file keeps its line
  // layout and differs in version and sample type.
  kiftest::Head old = h;
  old.version = "3.0";
  old.data_type = 7, old.bytes_per_sample = 4;
  kiftest::Bytes v30 = kiftest::MakeFile(old);
  v30.text(static_cast<std::size_t>(kiftest::ChanAt(1)) + 32, "Loads");
  for (const char* target : {"kif", "kifutil", "map_id", "raster_ops"}) {
    // The map_id target uses its first byte to pick a file name, and 0 picks the .ZRB_QIF one. The
    // count-and-character constructor is needed because a zero byte in a plain literal would end
    // the string.
    const std::string prefix = std::strcmp(target, "map_id") == 0 ? std::string(1, '\0') : "";
    Seed(target, "strip", prefix + std::string(strip.data().begin(), strip.data().end()));
    Seed(target, "tiled", prefix + std::string(tiled.data().begin(), tiled.data().end()));
    Seed(target, "version30", prefix + std::string(v30.data().begin(), v30.data().end()));
  }
}

// Inputs of the merge target: mosaics and surfaces, strip and tiled, overlapping its partner.
void MergeSeeds() {
  // With a shift of 0 the four files cover the same cells and differ only in layout and sample
  // size.
  SeedBytes("kif_merge", "strip", fuzz::MergeMosaic(false, 0));
  SeedBytes("kif_merge", "tiled", fuzz::MergeMosaic(true, 0));
  SeedBytes("kif_merge", "surface", fuzz::MergeMosaic(false, 0, true));
  SeedBytes("kif_merge", "tiled-surface", fuzz::MergeMosaic(true, 0, true));
}

// UIF images of one and three channels with distinct samples.
void UifSeeds() {
  for (int channels : {1, 3}) {
    uiftest::Head h;
    h.n_channels = channels;
    uiftest::Bytes b = uiftest::MakeUif(h);
    // Samples run from 1 to 200 and are never 0. The value follows the file offset, so the first
    // sample need not be 1.
    for (std::size_t i = uiftest::DataAt(h); i < b.size(); ++i) b.u8(i, static_cast<std::uint8_t>(1 + i % 200));
    SeedBytes("uif_import", std::to_string(channels) + "-channels", b.data());
  }
}

// A version-1 set of two vertex strings, a line, an area with the line as
// its island and two labels, one of them deleted: the two file lengths,
// then the vertex, object and label files.
void VectorUpgradeSeeds() {
  vec1test::Bytes vtx = vec1test::VertexFile(), vob = vec1test::ObjectFile(), vlb = vec1test::LabelFile();
  // The builders return where each item was placed, and later items refer to those values, so
  // vertices come before objects and the line before the area that names it.
  const std::int32_t v1 = vec1test::AddVertices(vtx, {{1, 2}, {3, 4}, {5, 6}});
  const std::int32_t v2 = vec1test::AddVertices(vtx, {{7, 8}, {9, 10}});
  // The lengths are in bytes at 16 a point: 48 for the three points of v1, 32 for the two of v2.
  // The second string is given by its negated offset, while the area below uses the same string
  // with a positive one.
  const std::int32_t line = vec1test::AddObject(vob, {.id = 1, .type = 2, .colour = 1, .strings = {{v1, 48}, {-v2, 32}}});
  vec1test::AddObject(vob, {.id = 2, .type = 3, .colour = 2, .strings = {{v2, 32}}, .islands = {line}});
  vec1test::AddLabel(vlb, {.text = "Wreck", .mid = 8, .angle = 30});
  vec1test::AddLabel(vlb, {.text = "gone", .deleted = true});
  // Eight bytes hold two lengths only; the label file has none, as it takes whatever follows the
  // first two parts.
  vec1test::Bytes all(8);
  all.i32(0, static_cast<std::int32_t>(vtx.size()));
  all.i32(4, static_cast<std::int32_t>(vob.size()));
  for (const vec1test::Bytes* part : {&vtx, &vob, &vlb}) {
    all.data().insert(all.data().end(), part->data().begin(), part->data().end());
  }
  SeedBytes("vector_upgrade", "set", all.data());
}

void QafSeeds() {
  kiftest::QafHead h;
  h.n_channels = 2;
  SeedBytes("qaf", "two-channels", kiftest::MakeQaf(h).data());
  tagQAF_HEAD head{};
  // The image spans columns 1 to 5 and rows 1 to 3, 15 cells in one channel.
  head.first_col = head.first_row = 1;
  head.last_col = 5, head.last_row = 3;
  head.n_channels = 1;
  head.sample_type = 1;
  head.cell_x = head.cell_y = 1;
  head.coord_kind = 2;
  const std::string path = fuzz::PathOf("new.QAF");
  // Success is a positive result here, unlike the writers below that return 0. On failure both
  // seeds made from this file are left out.
  if (QAF_NEW(path.c_str(), &head, 1, nullptr, nullptr, nullptr, nullptr) > 0) {
    Seed("qaf", "written", fuzz::ReadFileBytes(path));
    // Selector 1 makes the map_id target name its file map.QAF.
    Seed("map_id", "qaf", std::string(1, '\1') + fuzz::ReadFileBytes(path));
  }
}

void ColourSeeds() {
  short lut[3][256];
  // An identity ramp: entry i is i in all three rows of the table.
  for (int i = 0; i < 256; ++i) lut[0][i] = lut[1][i] = lut[2][i] = static_cast<short>(i);
  const std::string clr = fuzz::PathOf("grey.CLR");
  if (CLR_Save(clr.c_str(), lut) == 0) Seed("colour_tables", "grey.CLR", fuzz::ReadFileBytes(clr));
  // The same table under a version 1 header, which a load rewrites.
  std::string v1(48, '\0');
  // Each text overwrites as many bytes as it has, so the header keeps its 48 bytes and the table
  // starts right behind it: 48 + 3 x 256 x 2 = 1584 bytes in all.
  const std::pair<std::size_t, std::string> texts[] = {{0, "COLOR TABLE"}, {12, "KORVI"}, {28, "INTEL"}, {44, "1.00"}};
  for (const auto& [at, text] : texts) v1.replace(at, text.size(), text);
  Seed("colour_tables", "grey-v1.CLR", v1 + std::string(reinterpret_cast<const char*>(lut), sizeof lut));
  // The first two numbers of neighbouring entries meet at 10 and at 20, so those values sit on a
  // shared class edge.
  THM_TABLE classes[3] = {{0, 10, 255, 0, 0, 0}, {10, 20, 0, 255, 0, 0}, {20, 30, 0, 0, 255, 0}};
  const std::string thm = fuzz::PathOf("three.THM");
  if (THM_Save(thm.c_str(), 3, classes) == 0) Seed("colour_tables", "three.THM", fuzz::ReadFileBytes(thm));
}

void VectorSeeds() {
  // One valid set supplies all the vector targets. Where a target accepts several kinds of file,
  // the leading byte tells them apart.
  const VEC_NAME& set = fuzz::ValidSet();
  Seed("vector_objects", "set", fuzz::ReadFileBytes(set.objectPath));
  Seed("vector_vertices", "set", fuzz::ReadFileBytes(set.vertexPath));
  Seed("vector_labels", "set", fuzz::ReadFileBytes(set.labelPath));
  Seed("vector_topology", "objects", std::string(1, '\0') + fuzz::ReadFileBytes(set.objectPath));
  Seed("vector_topology", "vertices", std::string(1, '\1') + fuzz::ReadFileBytes(set.vertexPath));
  // Selector 2 gives the file the .ZRB_VOB name in the map_id target.
  Seed("map_id", "objects", std::string(1, '\2') + fuzz::ReadFileBytes(set.objectPath));
  Seed("vector_pierce", "objects", std::string(1, '\0') + fuzz::ReadFileBytes(set.objectPath));
  Seed("vector_pierce", "vertices", std::string(1, '\1') + fuzz::ReadFileBytes(set.vertexPath));
  // Stored as raw 32-bit integers in the machine's byte order, 20 bytes behind the selector, with
  // the value 2 occurring twice.
  const std::int32_t list[] = {4, 2, 1, 2, 3};
  Seed("vector_mask", "list", std::string(1, '\0') + std::string(reinterpret_cast<const char*>(list), sizeof list));
  Seed("vector_mask", "objects", std::string(1, '\1') + fuzz::ReadFileBytes(set.objectPath));
  Seed("vector_mask", "image", std::string(1, '\2') + fuzz::ReadFileBytes(fuzz::MaskImage()));
  // The reprojection: a leading byte picks the file; the object file
  // carries a UTM record, so that its points convert.
  std::string objects = fuzz::ReadFileBytes(set.objectPath);
  GEO_REC utm;
  Geo_Rec_Build(&utm, 231);
  // Overwrites the record in place with one of equal size, so everything behind it keeps its
  // offset. The explicit length matters because the record is binary and may contain zero bytes.
  objects.replace(vec::kObjectGeoOffset, sizeof utm, reinterpret_cast<const char*>(&utm), sizeof utm);
  Seed("vector_xform", "objects", std::string(1, '\0') + objects);
  Seed("vector_xform", "vertices", std::string(1, '\1') + fuzz::ReadFileBytes(set.vertexPath));
  Seed("vector_xform", "labels", std::string(1, '\2') + fuzz::ReadFileBytes(set.labelPath));
}

void ProjectSeeds() {
  const std::string path = fuzz::PathOf("seed.prj");
  {
    // The inner scope destroys the project object before the file is read back below.
    CProjFile pf;
    // Any result but 1 ends the whole function, so the layer list seeds are skipped as well.
    if (pf.Open(path.c_str()) != 1) return;
    // The 16 characters are followed by zeros, so the 40 bytes written below lie inside
    // initialised data.
    char data[64] = "layers and views";
    pf.SF_New("GIS", 40);
    pf.SF_Write("GIS", 0, data, 40);
    pf.SF_New("VIEW", 10);
    pf.SF_New("A", 5);
    // Deleting the second of three sub-files leaves the seed with a deleted entry between two that
    // remain.
    pf.SF_Delete("VIEW");
  }
  Seed("project", "three-chunks", fuzz::ReadFileBytes(path));

  // A layer list of one vector entry in each layout, beside its record.
  for (const bool old : {false, true}) {
    const std::string list_path = fuzz::PathOf(old ? "old-list.prj" : "list.prj");
    {
      CProjFile pf;
      if (pf.Open(list_path.c_str()) != 1) return;
      GEO_REC geo{};
      std::strcpy(geo.geo_proj_name, "Geographic");
      geo.geo_proj_type = 1;
      geo.geo_zone = 7;
      geo.geo_proj_code = 100;
      pf.SF_New("GEOREC", sizeof geo);
      pf.SF_Write("GEOREC", 0, reinterpret_cast<char*>(&geo), sizeof geo);
      const int entry_bytes = old ? sizeof(GIS_ENTRY_V200) : sizeof(GIS_ENTRY);
      // Zero-filled and sized for the header plus one entry of the chosen layout, which is exactly
      // what is stored as the GIS sub-file.
      std::vector<char> list(sizeof(GIS_HEAD) + static_cast<std::size_t>(entry_bytes));
      GIS_HEAD head{};
      std::memcpy(head.banner, old ? GIS_BANNER_V200 : GIS_BANNER, sizeof head.banner);
      head.count = 1;
      // The entry starts directly behind the header; put copies it to this same offset.
      head.first_offset = sizeof head;
      head.xmin = 10, head.xmax = 20, head.cell_x = 1, head.ymin = 30, head.ymax = 40, head.cell_y = 1;
      std::memcpy(list.data(), &head, sizeof head);
      // Generic because the two entry layouts are separate types sharing these field names. The
      // argument arrives value-initialised, so fields not set here are zero, and sizeof e matches
      // entry_bytes for the layout passed.
      const auto put = [&list](auto e) {
        std::strcpy(e.name, "roads");
        std::strcpy(e.path, "roads.ZRB_VOB");
        e.type = 'V';
        std::memcpy(list.data() + sizeof(GIS_HEAD), &e, sizeof e);
      };
      if (old) {
        put(GIS_ENTRY_V200{});
      } else {
        put(GIS_ENTRY{});
      }
      // The sub-file is created at its full size first, then filled from offset 0.
      pf.SF_New("GIS", static_cast<int>(list.size()));
      pf.SF_Write("GIS", 0, list.data(), static_cast<int>(list.size()));
    }
    Seed("project", old ? "old-layer-list" : "layer-list", fuzz::ReadFileBytes(list_path));
  }
}

// A coast, an island and a rock in UTM zone 31, and a file whose record
// lengths lead past its end.
void WorldLineSeeds() {
  wdbtest::File f;
  std::vector<wdbtest::LonLat> coast;
  // Thirteen points running south-east, from 1.2, 52.3 to 4.8, 50.62.
  for (int k = 0; k <= 12; ++k) coast.push_back({1.2 + 0.3 * k, 52.3 - 0.14 * k});
  // The island is closed by repeating its first point; the rock is a line of a single point.
  f.lines = {wdbtest::Line(coast), wdbtest::Line({{2.7, 51.3}, {3.3, 51.1}, {3.1, 50.9}, {2.7, 51.3}}),
             wdbtest::Line({{2.2, 50.4}})};
  SeedBytes("world_lines", "coast", f.Build().data());
  // Only the declared length of the second line changes before the file is built again, so a
  // reader meets one good line before the bad one.
  f.lines[1].length = 4096;
  SeedBytes("world_lines", "long-record", f.Build().data());
}

void SymbolSeeds() {
  using layertest::Symbol;
  // The cross is two separate strokes of two points; the box below is one stroke of five points
  // that returns to its start.
  const Symbol cross = {{{-3, 0}, {3, 0}}, {{0, -3}, {0, 3}}};
  const Symbol box = {{{-2, -2}, {2, -2}, {2, 2}, {-2, 2}, {-2, -2}}};
  SeedBytes("symbols", "two", layertest::SymbolLibrary({cross, box}).data());
}

void DbaseSeeds() {
  // The descriptors lie back to back in 64 zeroed bytes, so passing fields[0] hands over both.
  char fields[2][32] = {};
  std::strcpy(fields[0], "NAME");
  // In a dBASE field descriptor byte 11 is the type, byte 16 the width and byte 17 the number of
  // decimals.
  fields[0][11] = 'C', fields[0][16] = 12;
  std::strcpy(fields[1], "DEPTH");
  fields[1][11] = 'N', fields[1][16] = 8, fields[1][17] = 2;
  const std::string path = fuzz::PathOf("seed.DBF");
  if (DBF_NEW(path.c_str(), 2, fields[0]) != 0) return;
  const int fd = DBF_OPEN(path.c_str(), 1);
  // A record is one flag character plus the field widths, 1 + 12 + 8 = 21 characters, with the
  // number right-aligned. A space flags a live record, and the asterisk in the next one a deleted
  // record.
  DB_ADD(fd, " wreck          12.50");
  DB_ADD(fd, "*buoy            3.00");
  DBF_CLOSE(fd);
  Seed("dbase", "two-records", fuzz::ReadFileBytes(path));
}

void IniSeeds() {
  const std::string path = fuzz::PathOf("seed.ini");
  // The three calls update the same file one after another, giving a section with two keys and a
  // section with one.
  plat::WriteProfileString("Survey", "Vessel", "Kestrel", path.c_str());
  plat::WriteProfileInt("Survey", "Lines", 42, path.c_str());
  plat::WriteProfileString("Paths", "Output", "/data/out", path.c_str());
  Seed("ini", "two-sections", fuzz::ReadFileBytes(path));
}

void MstSeeds() {
  using namespace mst_test;
  const int pings = 2;
  MstBuilder b;
  // Four samples of 8 bits make 4 bytes a ping, so each side's table below needs 4 x 2 = 8 bytes.
  b.value(kPings, pings).value(kSamples, 4).value(kBits, 8);
  // Holds one record for each ping, so its count must follow pings.
  b.table(kPing10, Table(std::vector<mst_test::Bytes>(pings, Ping10({}))));
  // Port samples are all 7 and starboard samples all 9, which keeps the two sides distinguishable.
  b.table(kPort, mst_test::Bytes(4 * pings, 7));
  b.table(kStbd, mst_test::Bytes(4 * pings, 9));
  b.table(kDate, DateRecord(77, 56, 34, 12, 1, 2, 112));
  SeedBytes("mst", "two-pings", b.finish());
}

void MosaicSeeds() {
  auto setup = mosaictest::MakeSetup(0.5f);
  // This mosaic gets its corner and size up front; the growing one below keeps the extent settings
  // MakeSetup gives it.
  setup->extent_mode = 0;
  setup->x_min = 500000;
  setup->y_max = 6000000;
  setup->width = 20;
  setup->height = 10;
  const std::string path = fuzz::PathOf("strip-mosaic.ZRB_QIF");
  if (DLLCreateSideScanKif(path.c_str(), setup.get()) == 0) Seed("mosaic", "strip", fuzz::ReadFileBytes(path));
  const std::string grown = fuzz::PathOf("growing-mosaic.ZRB_QIF");
  auto growing = mosaictest::MakeSetup(0.5f);
  if (mosaic::CreateMosaicKif(grown.c_str(), growing.get(), mosaic::kMosaicProduct, nullptr) == 0) {
    Seed("mosaic", "growing", fuzz::ReadFileBytes(grown));
  }
  mosaictest::TerrainModel model;
  // The value encodes the position: row 2, column 3 gives 1023. Beyond nine columns values repeat,
  // as column 10 of one row equals column 0 of the next.
  model.value = [](int col, int row, int) { return 1000u + 10u * row + col; };
  const std::string terrain = fuzz::PathOf("terrain.ZRB_QIF");
  model.Write(terrain);
  Seed("terrain", "model", fuzz::ReadFileBytes(terrain));
}

}  // namespace

int main(int argc, char** argv) {
  // Exactly one argument is accepted; otherwise nothing is written and the exit code is 2.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  g_out = argv[1];
  KifSeeds();
  MergeSeeds();
  UifSeeds();
  VectorUpgradeSeeds();
  QafSeeds();
  ColourSeeds();
  VectorSeeds();
  ProjectSeeds();
  SymbolSeeds();
  WorldLineSeeds();
  DbaseSeeds();
  IniSeeds();
  MstSeeds();
  MosaicSeeds();
  return 0;
}
