/*
 * Checks that the GIS records match their byte layout: each block fills a zeroed buffer at literal
 * offsets, copies it over a record and compares the named fields. Moving, resizing or reordering a
 * checked field therefore fails here even if all the code using the record still agrees with
 * itself. Two smaller tests cover the process-wide tables, expected to be zero before use, and the
 * stop test, which reports a window's escape byte once and clears it.
 */
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "gis/core/progress.h"
#include "gis/display/gis_records.h"
#include "gis/display/image_window.h"
#include "gis/display/tests/display_window.h"

namespace {

// Sets bytes at literal offsets, independent of the records' declarations.
struct Bytes {
  // The zero fill matters: it ends the strings that Text writes and makes every byte left unset
  // read as 0.
  explicit Bytes(std::size_t n) : data(n, 0) {}
  // The argument's type sets the width, so a bare 1.5 fills 8 bytes while integers need an
  // explicit type. Copying bytes allows any offset, aligned or not; at + sizeof v must stay within
  // n.
  template <typename T>
  void Put(std::size_t at, T v) { std::memcpy(&data[at], &v, sizeof v); }
  // Copies no terminator, so a full-width field such as the 8-byte banner does not spill into the
  // next one.
  void Text(std::size_t at, const char* s) { std::memcpy(&data[at], s, std::strlen(s)); }
  std::vector<unsigned char> data;
};

// Compares raw bytes, so padding counts too; true when n is 0.
bool AllZero(const void* p, std::size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (std::size_t i = 0; i < n; ++i)
    if (b[i] != 0) return false;
  return true;
}

}  // namespace

TEST(GisRecords, SubFileBytesLandInTheNamedFields) {
  Bytes head(64);
  head.Text(0, "GIS 2.10");
  head.Put<std::int32_t>(8, 3);
  head.Put<std::int32_t>(12, 64);
  head.Put(16, 1.5);
  head.Put(24, 2.5);
  head.Put(32, 0.25);
  head.Put(40, -7.0);
  head.Put(48, 9.0);
  head.Put(56, 0.5);
  GIS_HEAD h;
  // The buffer must be at least as long as the record, since sizeof h sets how much is read.
  std::memcpy(&h, head.data.data(), sizeof h);
  // The 8 characters fill the banner with no terminator, hence memcmp rather than a string
  // comparison.
  EXPECT_EQ(std::memcmp(h.banner, GIS_BANNER, 8), 0);
  EXPECT_EQ(h.count, 3);
  EXPECT_EQ(h.first_offset, 64);
  EXPECT_EQ(h.xmin, 1.5);
  EXPECT_EQ(h.xmax, 2.5);
  EXPECT_EQ(h.cell_x, 0.25);
  EXPECT_EQ(h.ymin, -7.0);
  EXPECT_EQ(h.ymax, 9.0);
  EXPECT_EQ(h.cell_y, 0.5);

  Bytes entry(464);
  entry.Text(0, "Depth");
  entry.Put(64, 10.0);
  entry.Put(72, 20.0);
  entry.Put(80, 0.5);
  entry.Put(88, 30.0);
  entry.Put(96, 40.0);
  entry.Put(104, 0.75);
  entry.Put(112, -3.0);
  entry.Put(120, 250.0);
  entry.Put<std::int32_t>(128, 2);
  entry.Put<char>(132, 'I');
  entry.Put<std::uint8_t>(133, 4);
  entry.Put<std::uint8_t>(134, 5);
  entry.Text(135, "ft");
  entry.Put<std::uint8_t>(167, 1);
  entry.Put(168, 100.0);
  // 0.1 has no exact binary form, yet exact equality holds below because the same bits are copied,
  // not computed.
  entry.Put(176, 0.1);
  entry.Put(184, 7.0);
  entry.Put(192, 2.0);
  entry.Put<std::uint8_t>(200, 6);
  entry.Put<std::uint8_t>(201, 3);
  entry.Put<std::uint8_t>(202, 1);
  entry.Put<std::uint8_t>(203, 1);
  entry.Text(204, "/maps/depth.kif");
  GIS_ENTRY e;
  std::memcpy(&e, entry.data.data(), sizeof e);
  EXPECT_STREQ(e.name, "Depth");
  EXPECT_EQ(e.xmin, 10.0);
  EXPECT_EQ(e.xmax, 20.0);
  EXPECT_EQ(e.cell_x, 0.5);
  EXPECT_EQ(e.ymin, 30.0);
  EXPECT_EQ(e.ymax, 40.0);
  EXPECT_EQ(e.cell_y, 0.75);
  EXPECT_EQ(e.valid_min, -3.0);
  EXPECT_EQ(e.valid_max, 250.0);
  EXPECT_EQ(e.channel, 2);
  EXPECT_EQ(e.type, 'I');
  EXPECT_EQ(e.unit_type, 4);
  EXPECT_EQ(e.unit, 5);
  EXPECT_STREQ(e.unit_name, "ft");
  EXPECT_EQ(e.scaled, 1);
  EXPECT_EQ(e.value_offset, 100.0);
  EXPECT_EQ(e.value_factor, 0.1);
  EXPECT_EQ(e.display_offset, 7.0);
  EXPECT_EQ(e.display_scale, 2.0);
  EXPECT_EQ(e.value_class, 6);
  EXPECT_EQ(e.decimals, 3);
  EXPECT_EQ(e.linked, 1);
  EXPECT_EQ(e.labels, 1);
  EXPECT_STREQ(e.path, "/maps/depth.kif");

  Bytes old(384);
  old.Text(0, "Old");
  old.Put(64, 1.0);
  old.Put(104, 4.0);
  // The older entry has no valid range after cell_y, so channel sits at 112 instead of 128, two
  // doubles earlier.
  old.Put<std::int32_t>(112, 1);
  old.Put<char>(116, 'V');
  old.Put<std::uint8_t>(117, 1);
  old.Text(118, "/maps/roads.zrb_vob");
  GIS_ENTRY_V200 o;
  std::memcpy(&o, old.data.data(), sizeof o);
  EXPECT_STREQ(o.name, "Old");
  EXPECT_EQ(o.xmin, 1.0);
  EXPECT_EQ(o.cell_y, 4.0);
  EXPECT_EQ(o.channel, 1);
  EXPECT_EQ(o.type, 'V');
  EXPECT_EQ(o.linked, 1);
  EXPECT_STREQ(o.path, "/maps/roads.zrb_vob");

  Bytes info(648);
  info.Text(0, "3.1.0");
  info.Put<std::int32_t>(32, 12);
  info.Put<std::int32_t>(36, 4096);
  info.Put<std::int32_t>(40, 2);
  info.Put<std::int32_t>(44, 64);
  info.Put<std::int32_t>(48, 10);
  info.Text(52, "UTM");
  info.Put(88, -1.0);
  info.Put(128, 0.125);
  // Offsets within the nested geo record are added to its start at 136, so this text lands at 172.
  info.Text(136 + 36, "UTM");
  info.Put<std::int32_t>(136 + 80, 2);
  GIS_INFO gi;
  std::memcpy(&gi, info.data.data(), sizeof gi);
  EXPECT_STREQ(gi.version, "3.1.0");
  EXPECT_EQ(gi.count, 12);
  EXPECT_EQ(gi.max_entries, 4096);
  EXPECT_EQ(gi.assets, 2);
  EXPECT_EQ(gi.max_assets, 64);
  EXPECT_EQ(gi.max_windows, 10);
  EXPECT_STREQ(gi.proj_name, "UTM");
  EXPECT_EQ(gi.xmin, -1.0);
  EXPECT_EQ(gi.cell_y, 0.125);
  EXPECT_STREQ(gi.geo.geo_proj_name, "UTM");
  EXPECT_EQ(gi.geo.geo_proj_type, 2);

  // A sub-file made by the library holds room for every entry.
  EXPECT_EQ(GIS_SUBFILE_SIZE, 64 + 4096 * 464);
}

// Holds only if nothing run earlier in the same process has filled these tables.
TEST(GisRecords, ProcessWideTablesStartEmpty) {
  EXPECT_TRUE(AllZero(GIS_Entry_Table, sizeof GIS_Entry_Table));
  EXPECT_TRUE(AllZero(&Asset_Table, sizeof Asset_Table));
  EXPECT_TRUE(AllZero(GIS_Proj_Blocks, sizeof GIS_Proj_Blocks));
  EXPECT_TRUE(AllZero(&GIS_GeoRec, sizeof GIS_GeoRec));
  EXPECT_TRUE(AllZero(GIS_Header.banner, sizeof GIS_Header.banner));
  for (const IMAGE_CONTEXT& ctx : Image_Context_Table) EXPECT_EQ(ctx.hwnd, nullptr);
}

TEST(GisRecords, StopTestReadsAndClearsTheWindowsEscapeByte) {
  ImageWindow win(20, 10);
  ASSERT_EQ(win.result(), 0);
  EXPECT_EQ(STOPIT(win.ctx()), 0);
  Image_Escape(win.hwnd(), 0x101);  // the low byte counts
  // Read before STOPIT, which would clear it: 0x101 leaves 1, not 257.
  EXPECT_EQ(win.ctx()->escape, 1);
  EXPECT_EQ(STOPIT(win.ctx()), -2);
  EXPECT_EQ(win.ctx()->escape, 0);
  EXPECT_EQ(STOPIT(win.ctx()), 0);
}
