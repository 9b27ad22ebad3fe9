// C_KIF: opening, copies, channel records, associated files, value
// conversions and coordinates, against files built at literal offsets.
#include "gis/raster/kif_access.h"

#include <dirent.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "gis/raster/kif_area.h"
#include "gis/raster/kif_file.h"
#include "gis/raster/tests/kif_bytes.h"

namespace {

using kiftest::Bytes;
using kiftest::ChanAt;
using kiftest::Chan;
using kiftest::Head;
using kiftest::ReadFile;
using kiftest::WriteFile;

int OpenDescriptors() {
  int n = 0;
  if (DIR* d = ::opendir("/proc/self/fd")) {
    while (::readdir(d) != nullptr) ++n;
    ::closedir(d);
  }
  return n;
}

class KifAccess : public kiftest::TempDir {
 protected:
  // A strip file of two channels, 16-bit unsigned, columns 1..4, rows 1..3.
  std::string TwoChannels(const std::string& name = "a.ZRB_QIF") {
    Head h;
    h.n_channels = 2, h.data_type = 3, h.bytes_per_sample = 2;
    Bytes b = kiftest::MakeFile(h);
    kiftest::PutChan(b, 1, Chan{.title = "One", .data_type = 3, .bytes_per_sample = 2, .valid_max = 100});
    kiftest::PutChan(b, 2, Chan{.title = "Two", .data_type = 3, .bytes_per_sample = 2, .valid_max = 200});
    const std::string path = Path(name);
    WriteFile(path, b);
    return path;
  }
  // Writes the file, opens its channel 1 and loads the channel header.
  void OpenLoaded(const Bytes& b, C_KIF& k) {
    const std::string path = Path("v.ZRB_QIF");
    WriteFile(path, b);
    ASSERT_EQ(k.Open(path.c_str(), 1, 0, nullptr), 0);
    KIF_CHAN_HEAD ch;
    ASSERT_EQ(k.GetChanHeader(&ch), 0);
  }
};

// A refused open changes nothing: a version 3.0 file is upgraded in place
// only once its channel and the view pass, whether it is opened for
// reading or for writing.
TEST_F(KifAccess, OpenChecksFileVersionAndChannel) {
  const std::string good = TwoChannels();
  KIF_HEAD flat{};  // a view whose cells have no height
  flat.cell_x = 1;
  struct Case {
    const char* what;
    std::size_t offset;  // byte changed in the file, or 0 for none
    const char* text;
    int channel;
    int rc;
    int write = 0;
    KIF_HEAD* view = nullptr;
  };
  const Case cases[] = {
      {"channel 1", 0, nullptr, 1, 0},
      {"channel 2", 0, nullptr, 2, 0},
      {"channel 0", 0, nullptr, 0, -6},
      {"channel past the count", 0, nullptr, 3, -6},
      {"a view whose cells have no height", 0, nullptr, 1, -6, 0, &flat},
      {"banner", 0, "Kor-W Image", 1, -23},
      {"cpu", 24, "i87", 1, -23},
      {"version", 16, "3.2", 1, -23},
      {"version 3.0, channel past the count", 16, "3.0", 3, -6},
      {"version 3.0, channel past the count, for writing", 16, "3.0", 3, -6, 1},
      {"version 3.0, a view whose cells have no height", 16, "3.0", 1, -6, 0, &flat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes b = ReadFile(good);
    if (c.text != nullptr) b.text(c.offset, c.text);
    const std::string path = Path("case.ZRB_QIF");
    WriteFile(path, b);
    const auto before = krv_testing::SnapshotFolder(dir_);
    C_KIF k;
    EXPECT_EQ(k.Open(path.c_str(), c.channel, c.write, c.view), c.rc);
    k.Close();
    EXPECT_EQ(krv_testing::SnapshotFolder(dir_), before);
  }
  C_KIF k;
  EXPECT_EQ(k.Open(Path("missing.ZRB_QIF").c_str(), 1, 0, nullptr), -21);
}

// Nothing is sized by a header before the file is known to hold what it
// declares: limits that run forwards (strip or tiled), a strip file's data
// area (every row of every channel) and a line as long as a row. Any other
// file is refused by C_KIF and by the file-level functions alike, with -22.
TEST_F(KifAccess, OpensOnlyAFileHoldingWhatItsHeaderDeclares) {
  const Bytes good = ReadFile(TwoChannels());  // 2 channels, columns 1..4, rows 1..3 of 16-bit samples
  const std::size_t whole = good.size();
  const std::size_t blocks = 3072 + 2 * 13312;
  ASSERT_EQ(whole, blocks + 2 * 3 * 8);
  struct Change {
    std::size_t offset;  // of an int32 of the main header
    std::int32_t value;
  };
  struct Case {
    const char* what;
    std::size_t length;  // of the file written
    std::vector<Change> changes;
    int rc;
  };
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  const Case cases[] = {
      {"exactly its data", whole, {}, 0},
      {"more than its data", whole + 100, {}, 0},
      {"one byte short", whole - 1, {}, -22},
      {"a row more", whole, {{44, 4}}, -22},
      {"a channel more", whole, {{48, 3}}, -22},
      {"lines one byte shorter than a row", whole, {{224, 7}}, -22},
      {"lines of a negative length", whole, {{224, -8}}, -22},
      {"data before the start of the file", whole, {{220, -8}}, -22},
      {"no rows", whole, {{44, 0}}, -22},
      {"columns running backwards", whole, {{32, 5}, {36, 2}}, -22},
      {"tiled, without records", blocks, {{224, 0}}, 0},
      {"tiled, one cell", blocks, {{224, 0}, {36, 1}, {44, 1}}, 0},
      {"tiled, the widest limits", blocks, {{224, 0}, {32, kMin}, {36, kMax}, {40, kMin}, {44, kMax}}, 0},
      {"tiled, rows 261 to 9", blocks, {{224, 0}, {40, 261}, {44, 9}, {32, 0}, {36, 970000000}}, -22},
      {"tiled, rows 512 to 0", blocks, {{224, 0}, {40, 512}, {44, 0}, {32, 0}, {36, 1100000000}}, -22},
      {"tiled, rows 773 to -9", blocks, {{224, 0}, {40, 773}, {44, -9}, {32, 0}, {36, 1500000000}}, -22},
      {"tiled, columns running backwards", blocks, {{224, 0}, {32, 5}, {36, 4}}, -22},
      {"tiled, columns from the largest to the smallest", blocks, {{224, 0}, {32, kMax}, {36, kMin}}, -22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes b = good;
    for (const Change& change : c.changes) b.i32(change.offset, change.value);
    b.resize(c.length);
    const std::string path = Path("case.ZRB_QIF");
    WriteFile(path, b);
    C_KIF k;
    EXPECT_EQ(k.Open(path.c_str(), 1, 0, nullptr), c.rc);
    KIF_CHAN_HEAD ch;
    EXPECT_EQ(KIF_CHAN(0, &ch, 1, path.c_str()), c.rc);
  }
}

// The records a header places (georeference, comments, channel blocks and
// their parts) are rewritten only where the file holds them: a header that
// places one past the end gets -22, and the file keeps its length and
// bytes. A call that writes more than one record (a channel header with
// the records it announces, the repairs of several channels) checks them
// all first and, refused, writes none. A record ending exactly at the
// file's end is rewritten, and nothing else is.
TEST_F(KifAccess, RecordsAreRewrittenOnlyInsideTheFile) {
  // A tiled file of one channel: its header, the comment, georeference and
  // reserved blocks, then the channel block up to `length`.
  const std::size_t blocks = 3072 + 13312;
  const std::size_t block = ChanAt(1);
  Head h;
  h.line_bytes = 0;
  Bytes good = kiftest::MakeFile(h);
  kiftest::PutChan(good, 1, Chan{.valid_min = 0, .valid_max = 255});
  ASSERT_EQ(good.size(), blocks);
  using Edit = std::function<void(Bytes&)>;
  struct Case {
    const char* what;
    std::size_t length;         // of the file written
    std::size_t offset;         // int32 of the main header changed, or 0
    std::int32_t value;
    std::function<int(const std::string&)> write;
    int rc;
    Edit written = nullptr;     // what an accepted write makes of the file
    Edit records = nullptr;     // what else the case sets in the file before the write
  };
  // Every record is written as the pattern, so that it shows where it lands.
  static constexpr std::uint8_t kPattern = 0x5A;
  auto fill = [](Bytes& b, std::size_t at, std::size_t n, std::uint8_t v) {
    for (std::size_t i = 0; i < n; ++i) b.u8(at + i, v);
  };
  auto pattern_at = [&](std::size_t at, std::size_t n) -> Edit {
    return [=](Bytes& b) { fill(b, at, n, kPattern); };
  };
  // A C_KIF setter of channel 1 given a record of the pattern (as large as
  // the largest, the look-up table), on the file opened for writing.
  using Setter = std::function<int(C_KIF&, void*)>;
  auto with_pattern = [](Setter set) {
    return [set](const std::string& p) {
      C_KIF k;
      if (const int rc = k.Open(p.c_str(), 1, 1, nullptr); rc != 0) return rc;
      alignas(8) unsigned char record[1536];
      std::memset(record, kPattern, sizeof record);
      return set(k, record);
    };
  };
  auto geo = [](const std::string& p) {
    GEO_REC g;
    std::memset(&g, kPattern, sizeof g);
    return KIF_GEO(1, &g, p.c_str()) < 0 ? -22 : 0;
  };
  auto lut = [](const std::string& p) {
    std::int16_t l[3][256];
    std::memset(l, kPattern, sizeof l);
    return KIF_LUT(1, 1, l, p.c_str());
  };
  auto chan = [](const std::string& p) {
    KIF_CHAN_HEAD c{};
    c.data_type = 1, c.bytes_per_sample = 1;
    return KIF_CHAN(1, &c, 1, p.c_str());
  };
  auto dim = [](const std::string& p) { return KIF_DIM(p.c_str(), 1); };
  auto comments = with_pattern([](C_KIF& k, void* r) { return k.SetMainComments(static_cast<char*>(r)); });
  auto set_lut = with_pattern([](C_KIF& k, void* r) { return k.SetLUT(static_cast<short(*)[256]>(r)); });
  auto set_chan_comments = with_pattern([](C_KIF& k, void* r) { return k.SetChanComments(static_cast<char*>(r)); });
  auto set_products = with_pattern([](C_KIF& k, void* r) { return k.SetProductRecords(r); });
  auto set_chan_head = with_pattern([](C_KIF& k, void* r) {
    auto* c = static_cast<KIF_CHAN_HEAD*>(r);
    c->data_type = 1;
    return k.SetChanHeader(c);
  });
  // Two classes where the channel header counts none: the count is rewritten too.
  auto set_thematic = with_pattern([](C_KIF& k, void* r) { return k.SetThematic(2, static_cast<THM_TABLE*>(r)); });
  // Both flags set where the channel header has neither: the header is rewritten too.
  auto set_names = with_pattern([](C_KIF& k, void* r) {
    auto* n = static_cast<KIF_NAMES*>(r);
    n->label_flag = 1, n->database_flag = 1;
    return k.SetKIFNames(n);
  });
  auto find_associated = with_pattern([](C_KIF& k, void*) { return k.FindAssociatedFiles(); });
  auto find = [&](const std::string& p) {
    WriteFile(Path("case.ZRB_VTX"), Bytes(1));
    return find_associated(p);
  };
  // Channel 1 names a label file that is gone; its vertex file lies beside the image.
  const Edit lost_label = [=](Bytes& b) {
    b.u8(block + 251, 1);
    b.text(block + 1792, "/nowhere/old.ZRB_VLB");
  };
  const Edit lost_label_and_database = [=](Bytes& b) {
    lost_label(b);
    kiftest::PutChan(b, 2, Chan{.valid_max = 255, .has_database = 1});
    b.text(ChanAt(2) + 2048, "/nowhere/links.mdb");
  };
  const Edit label_repaired = [=, this](Bytes& b) {
    fill(b, block + 1792, 256, 0);
    b.text(block + 1792, Path("case.ZRB_VLB"));
  };
  const Edit statistics_marked = [=](Bytes& b) { fill(b, block + 3584, 1024 + 2048, 0xEE); };
  const std::int32_t far = 0x7FFFFF00;
  const Case cases[] = {
      {"georeference in the file", blocks, 0, 0, geo, 0, pattern_at(1280, 512)},
      {"georeference placed 2 GB out", blocks, 240, far, geo, -22},
      {"channel block placed 2 GB out", blocks, 228, far, chan, -22},
      {"look-up table past a cut channel block", 3072 + 256, 0, 0, lut, -22},
      {"look-up table ending at the file's end", 3072 + 256 + 1536, 0, 0, lut, 0, pattern_at(block + 256, 1536)},
      {"statistics past a cut channel block", 3072 + 256, 0, 0, dim, -22},
      {"statistics in a whole channel block (a tiled file counts none)", blocks, 0, 0, dim, 0,
       [=](Bytes& b) { fill(b, block + 3584, 1024 + 2048, 0); }, statistics_marked},
      {"main comments placed 2 GB out", blocks, 236, far, comments, -22},
      {"main comments in the file", blocks, 0, 0, comments, 0, pattern_at(256, 1024)},
      {"C_KIF look-up table past a cut channel block", 3072 + 256, 0, 0, set_lut, -22},
      {"C_KIF look-up table in the file", blocks, 0, 0, set_lut, 0, pattern_at(block + 256, 1536)},
      {"channel header placed 2 GB out", blocks, 228, far, set_chan_head, -22},
      {"channel header ending at the file's end", block + 256, 0, 0, set_chan_head, 0,
       [=](Bytes& b) {
         fill(b, block, 256, kPattern);
         b.i16(block + 128, 1);
         b.i16(block + 130, 1);
       }},
      {"channel comments past a cut channel block", block + 3584 - 1, 0, 0, set_chan_comments, -22},
      {"channel comments ending at the file's end", block + 3584, 0, 0, set_chan_comments, 0,
       pattern_at(block + 2560, 1024)},
      {"product records past a cut channel block", blocks - 1, 0, 0, set_products, -22},
      {"product records ending at the file's end", blocks, 0, 0, set_products, 0, pattern_at(block + 12800, 512)},
      {"thematic classes past a cut channel block", block + 6656 + 47, 0, 0, set_thematic, -22},
      {"thematic classes ending at the file's end", block + 6656 + 48, 0, 0, set_thematic, 0,
       [=](Bytes& b) {
         b.i16(block + 216, 2);
         fill(b, block + 6656, 48, kPattern);
       }},
      {"names past a cut channel block", block + 2560 - 1, 0, 0, set_names, -22},
      {"names ending at the file's end", block + 2560, 0, 0, set_names, 0,
       [=](Bytes& b) {
         b.u8(block + 251, 1);
         b.u8(block + 133, 1);
         fill(b, block + 1792, 768, kPattern);
       }},
      {"associated files: channel 1's label repaired", blocks, 0, 0, find, 0, label_repaired, lost_label},
      {"associated files: channel 1's label to repair, channel 2's block cut", blocks, 48, 2, find, -22, nullptr,
       lost_label},
      {"associated files: channel 1's label to repair, channel 2's database missing", blocks + 13312, 48, 2, find,
       -23, nullptr, lost_label_and_database},
      // Channel 2's block starts 4096 bytes into channel 1's: a repair would
      // land in the other channel's records.
      {"associated files: channel 1's label to repair, channel blocks overlapping", blocks, 232, 4096, find, -22,
       nullptr,
       [=](Bytes& b) {
         for (std::size_t i = 0; i < 256; ++i) b.u8(block + 4096 + i, b.get<std::uint8_t>(block + i));
         lost_label(b);
         b.i32(48, 2);
       }},
      {"associated files: two billion channels sharing channel 1's block", blocks, 232, 0, find, 0, label_repaired,
       [=](Bytes& b) {
         lost_label(b);
         b.i32(48, std::numeric_limits<std::int32_t>::max());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes b = good;
    if (c.offset != 0) b.i32(c.offset, c.value);
    b.resize(c.length);
    if (c.records) c.records(b);
    const std::string path = Path("case.ZRB_QIF");
    WriteFile(path, b);
    EXPECT_EQ(c.write(path), c.rc);
    const Bytes after = ReadFile(path);
    ASSERT_EQ(after.size(), b.size());
    ASSERT_EQ(c.rc == 0, c.written != nullptr) << "an accepted write says what it writes";
    Bytes expected = b;
    if (c.written) c.written(expected);
    EXPECT_EQ(after.data(), expected.data());
  }
}

TEST_F(KifAccess, OpeningAVersion30FileUpgradesIt) {
  Head h;
  h.version = "3.0";
  Bytes b = kiftest::MakeFile(h);
  b.f64(ChanAt(1) + 184, 1.0);  // valid range of the 3.0 channel header
  b.f64(ChanAt(1) + 192, 9.0);
  const std::string path = Path("old.ZRB_QIF");
  WriteFile(path, b);

  C_KIF k;
  ASSERT_EQ(k.Open(path.c_str(), 1, 0, nullptr), 0);
  KIF_HEAD head;
  k.GetMainHeader(&head);
  EXPECT_STREQ(head.version, "3.1");
  KIF_CHAN_HEAD ch;
  ASSERT_EQ(k.GetChanHeader(&ch), 0);
  EXPECT_EQ(ch.valid_min, 1.0);
  EXPECT_EQ(ch.valid_max, 9.0);
  EXPECT_EQ(ReadFile(path).textAt(16, 8), "3.1");
}

// A copy has its own descriptor and the path; assigning into an object
// with an open file closes that file first.
TEST_F(KifAccess, AssignmentCopiesStateWithItsOwnDescriptor) {
  const std::string a = TwoChannels("a.ZRB_QIF");
  const std::string b = TwoChannels("b.ZRB_QIF");
  C_KIF src;
  ASSERT_EQ(src.Open(a.c_str(), 2, 0, nullptr), 0);
  const int before = OpenDescriptors();
  {
    C_KIF dst;
    ASSERT_EQ(dst.Open(b.c_str(), 1, 0, nullptr), 0);
    EXPECT_EQ(OpenDescriptors(), before + 1);
    dst = src;
    EXPECT_EQ(OpenDescriptors(), before + 1);  // b closed, a duplicated
    src.Close();
    EXPECT_EQ(dst.GetCurrentChannel(), 2);
    KIF_CHAN_HEAD ch;
    ASSERT_EQ(dst.GetChanHeader(&ch), 0);
    EXPECT_STREQ(ch.title, "Two");
    KIF_NAMES names;
    ASSERT_EQ(dst.GetKIFNames(&names), 0);
    EXPECT_EQ(std::string(names.image_path), a);
  }
  EXPECT_EQ(OpenDescriptors(), before - 1);
}

TEST_F(KifAccess, ChannelRecordsAtTheirOffsets) {
  const std::string path = TwoChannels();
  C_KIF k;
  ASSERT_EQ(k.Open(path.c_str(), 2, 1, nullptr), 0);
  const std::size_t block = ChanAt(2);

  short lut[3][256];
  for (int p = 0; p < 3; ++p) {
    for (int i = 0; i < 256; ++i) lut[p][i] = static_cast<short>(p * 1000 + i);
  }
  ASSERT_EQ(k.SetLUT(lut), 0);
  std::vector<char> comments(1024);
  for (std::size_t i = 0; i < comments.size(); ++i) comments[i] = static_cast<char>('a' + i % 26);
  ASSERT_EQ(k.SetChanComments(comments.data()), 0);
  ASSERT_EQ(k.SetMainComments(comments.data()), 0);
  std::vector<unsigned char> products(512);
  for (std::size_t i = 0; i < products.size(); ++i) products[i] = static_cast<unsigned char>(i * 3);
  ASSERT_EQ(k.SetProductRecords(products.data()), 0);

  Bytes f = ReadFile(path);
  EXPECT_EQ(f.get<std::int16_t>(block + 256 + 512 * 2 + 2 * 7), 2007);
  EXPECT_EQ(f.get<char>(block + 2560 + 27), 'b');
  EXPECT_EQ(f.get<char>(256 + 2), 'c');
  EXPECT_EQ(f.get<std::uint8_t>(block + 12800 + 5), 15);
  EXPECT_EQ(f.get<std::int16_t>(ChanAt(1) + 256 + 14), 0);  // channel 1 untouched

  // Histogram and area are read from the block.
  f.put<std::uint32_t>(block + 3584 + 4 * 9, 123456u);
  f.f64(block + 4608 + 8 * 255, 2.5);
  WriteFile(path, f);
  ULONG histogram[256];
  double area[256];
  ASSERT_EQ(k.GetFrequency(histogram), 0);
  ASSERT_EQ(k.GetArea(area), 0);
  EXPECT_EQ(histogram[9], 123456u);
  EXPECT_EQ(area[255], 2.5);
  short back[3][256];
  ASSERT_EQ(k.GetLUT(back), 0);
  EXPECT_EQ(std::memcmp(back, lut, sizeof lut), 0);
}

TEST_F(KifAccess, ThematicClassesAndTheirCount) {
  const std::string path = TwoChannels();
  C_KIF k;
  ASSERT_EQ(k.Open(path.c_str(), 1, 1, nullptr), 0);
  THM_TABLE classes[3] = {{0, 1, 10, 20, 30, 0}, {1, 2, 11, 21, 31, 0}, {2, 3, 12, 22, 32, 0}};
  ASSERT_EQ(k.SetThematic(3, classes), 0);
  Bytes f = ReadFile(path);
  EXPECT_EQ(f.get<std::int16_t>(ChanAt(1) + 216), 3);
  EXPECT_EQ(f.get<double>(ChanAt(1) + 6656 + 24 * 2 + 8), 3.0);
  EXPECT_EQ(f.get<std::int16_t>(ChanAt(1) + 6656 + 24 * 2 + 20), 32);

  THM_TABLE back[256];
  EXPECT_EQ(k.GetThematic(back), 3);
  EXPECT_EQ(back[1].green, 21);

  EXPECT_EQ(k.SetThematic(257, classes), -6);
  EXPECT_EQ(k.SetThematic(-1, classes), -6);
  EXPECT_EQ(ReadFile(path).get<std::int16_t>(ChanAt(1) + 216), 3);

  ASSERT_EQ(k.SetThematic(0, nullptr), 0);
  f = ReadFile(path);
  EXPECT_EQ(f.get<std::int16_t>(ChanAt(1) + 216), 0);
  EXPECT_EQ(f.get<double>(ChanAt(1) + 6656 + 8), 1.0);  // classes stay
  EXPECT_EQ(k.GetThematic(back), 0);
}

TEST_F(KifAccess, ChannelHeaderTypeAndSampleSize) {
  const std::string path = TwoChannels();
  C_KIF k;
  ASSERT_EQ(k.Open(path.c_str(), 1, 1, nullptr), 0);
  KIF_CHAN_HEAD ch;
  ASSERT_EQ(k.GetChanHeader(&ch), 0);
  struct Case {
    int type;
    int rc;
    int bytes;
  };
  // The file's samples are 2 bytes: wider types are refused.
  const Case cases[] = {{0, -6, 0}, {9, -6, 0}, {11, -6, 0}, {5, -6, 0}, {8, -6, 0},
                        {1, 0, 1},  {2, 0, 1},  {4, 0, 2},   {3, 0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    KIF_CHAN_HEAD h = ch;
    h.data_type = static_cast<std::int16_t>(c.type);
    h.bytes_per_sample = 77;
    ASSERT_EQ(k.SetChanHeader(&h), c.rc);
    const Bytes f = ReadFile(path);
    if (c.rc == 0) {
      EXPECT_EQ(f.get<std::int16_t>(ChanAt(1) + 128), c.type);
      EXPECT_EQ(f.get<std::int16_t>(ChanAt(1) + 130), c.bytes);
      EXPECT_EQ(k.GetBufBytes(10), 10 * c.bytes);
    }
  }
}

// Rows move in the channel's sample size while callers size their buffers
// by the data type or the file's sample size: a channel header whose size
// fits neither is refused before a row is read or written, and the file is
// left as it was.
TEST_F(KifAccess, RowsMoveOnlyInASampleSizeTheChannelCanHold) {
  const Bytes good = ReadFile(TwoChannels());  // 16-bit samples
  struct Case {
    const char* what;
    std::int16_t type, bytes;
    int rc;
  } const cases[] = {
      {"the type's own size", 3, 2, 0},
      {"wider than its type", 3, 101, -22},
      {"narrower than its type", 3, 1, -22},
      {"a narrower type in wide samples", 1, 1, 0},
      {"uninterpreted type within the file's size", 11, 2, 0},
      {"uninterpreted type wider than the file's", 11, 4, -22},
      {"no size", 11, 0, -22},
      {"a negative size", 3, -2, -22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes b = good;
    b.i16(ChanAt(1) + 128, c.type);
    b.i16(ChanAt(1) + 130, c.bytes);
    const std::string path = Path("s.ZRB_QIF");
    WriteFile(path, b);
    C_KIF k;
    ASSERT_EQ(k.Open(path.c_str(), 1, 1, nullptr), 0);
    std::vector<char> row(4 * 2 + 1, 0x5a);
    KIF_CHAN_HEAD ch;
    EXPECT_EQ(k.GetChanHeader(&ch), c.rc);
    EXPECT_EQ(k.GetLine(1, 2, row.data(), 4), c.rc);
    EXPECT_EQ(row.back(), 0x5a) << "read past the row";
    EXPECT_EQ(k.SetLine(1, 2, row.data(), 4), c.rc);
    if (c.rc != 0) {
      EXPECT_EQ(ReadFile(path).data(), b.data()) << "file changed";
    }
  }
}

TEST_F(KifAccess, NamesRecordAndFlags) {
  const std::string path = TwoChannels();
  C_KIF k;
  ASSERT_EQ(k.Open(path.c_str(), 2, 1, nullptr), 0);
  KIF_NAMES n;
  std::memset(&n, 0, sizeof n);
  n.label_flag = 1;
  n.database_flag = 1;
  std::strcpy(n.label_path, "/x/labels.ZRB_VLB");
  std::strcpy(n.link.database_path, "/x/links.mdb");
  std::strcpy(n.link.table_name, "ZRB_VOB");
  n.link.link_flag = 5;
  ASSERT_EQ(k.SetKIFNames(&n), 0);
  const Bytes f = ReadFile(path);
  const std::size_t block = ChanAt(2);
  EXPECT_EQ(f.get<std::uint8_t>(block + 251), 1);
  EXPECT_EQ(f.get<std::uint8_t>(block + 133), 1);
  EXPECT_EQ(f.textAt(block + 1792, 256), "/x/labels.ZRB_VLB");
  EXPECT_EQ(f.textAt(block + 2048, 256), "/x/links.mdb");
  EXPECT_EQ(f.textAt(block + 2048 + 256, 128), "ZRB_VOB");
  EXPECT_EQ(f.get<std::int32_t>(block + 2048 + 508), 5);

  KIF_NAMES back;
  ASSERT_EQ(k.GetKIFNames(&back), 0);
  EXPECT_EQ(std::string(back.image_path), path);
  EXPECT_EQ(back.label_flag, 1);
  EXPECT_EQ(back.database_flag, 1);
  EXPECT_STREQ(back.label_path, "/x/labels.ZRB_VLB");
  EXPECT_EQ(back.link.link_flag, 5);
}

class KifAssociated : public KifAccess {
 protected:
  // Channel 1 names a missing label file; channel 2 a missing link database.
  std::string Image(const char* database) {
    const std::string path = TwoChannels("img.ZRB_QIF");
    Bytes b = ReadFile(path);
    b.u8(ChanAt(1) + 251, 1);
    b.text(ChanAt(1) + 1792, "/nowhere/old.ZRB_VLB");
    b.u8(ChanAt(2) + 133, 1);
    b.text(ChanAt(2) + 2048, database);
    b.text(ChanAt(2) + 2048 + 256, "Table");
    WriteFile(path, b);
    return path;
  }
  static void Touch(const std::string& path) { WriteFile(path, Bytes(1)); }
};

TEST_F(KifAssociated, RepairsLabelAndDatabasePaths) {
  const std::string path = Image("C:\\old\\place\\Links.MDB");
  Touch(Path("img.ZRB_VTX"));
  Touch(Path("Links.MDB"));
  C_KIF k;
  ASSERT_EQ(k.Open(path.c_str(), 2, 1, nullptr), 0);
  ASSERT_EQ(k.FindAssociatedFiles(), 0);
  EXPECT_EQ(k.GetCurrentChannel(), 2);
  const Bytes f = ReadFile(path);
  EXPECT_EQ(f.textAt(ChanAt(1) + 1792, 256), Path("img.ZRB_VLB"));
  EXPECT_EQ(f.textAt(ChanAt(2) + 2048, 256), Path("Links.MDB"));
  EXPECT_EQ(f.textAt(ChanAt(2) + 2048 + 256, 128), "Table");
}

// A failure part-way keeps the caller's channel and its header.
TEST_F(KifAssociated, FailureRestoresTheChannel) {
  struct Case {
    const char* what;
    bool vertex;
    const char* database;
  };
  const Case cases[] = {
      {"no vertex file for the label", false, "/nowhere/links.mdb"},
      {"link database missing everywhere", true, "/nowhere/links.mdb"},
      {"empty database path", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Image(c.database);
    std::remove(Path("img.ZRB_VTX").c_str());
    if (c.vertex) Touch(Path("img.ZRB_VTX"));
    C_KIF k;
    ASSERT_EQ(k.Open(path.c_str(), 2, 1, nullptr), 0);
    KIF_CHAN_HEAD ch;
    ASSERT_EQ(k.GetChanHeader(&ch), 0);
    EXPECT_EQ(k.FindAssociatedFiles(), -23);
    EXPECT_EQ(k.GetCurrentChannel(), 2);
    ASSERT_EQ(k.GetChanHeader(&ch), 0);
    EXPECT_STREQ(ch.title, "Two");
  }
}

// Stored values, scaling and the valid range.
TEST_F(KifAccess, ValueConversions) {
  struct Case {
    int type;
    short scaled;
    double offset, divisor;
    double value;
    std::vector<std::uint8_t> stored;
    double back;
  };
  const Case cases[] = {
      {3, 0, 0, 0, 1000, {0xE8, 0x03}, 1000},
      {3, 1, 1, 10, 5, {49, 0}, 5},
      {4, 1, 1, 0, -7.9, {0xF8, 0xFF}, -7},  // divisor 0 is not applied; truncated toward zero
      {7, 0, 0, 0, 2.75, {0, 0, 0x30, 0x40}, 2.75},
      {5, 0, 0, 0, 4000000000.0, {0x00, 0x28, 0x6B, 0xEE}, 4000000000.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Head h;
    h.data_type = static_cast<std::int16_t>(c.type);
    h.bytes_per_sample = static_cast<std::int16_t>(c.stored.size());
    Bytes b = kiftest::MakeFile(h);
    kiftest::PutChan(b, 1, Chan{.data_type = h.data_type, .bytes_per_sample = h.bytes_per_sample, .valid_min = -10,
                                .valid_max = 10});
    b.i16(ChanAt(1) + 142, c.scaled);
    b.f64(ChanAt(1) + 144, c.offset);
    b.f64(ChanAt(1) + 152, c.divisor);
    C_KIF k;
    OpenLoaded(b, k);
    std::uint8_t sample[8] = {};
    k.ConvertToFileValue(sample, c.value);
    EXPECT_EQ(std::vector<std::uint8_t>(sample, sample + c.stored.size()), c.stored);
    EXPECT_EQ(k.ConvertPixelValue(reinterpret_cast<char*>(sample)), c.back);
  }
}

TEST_F(KifAccess, BackgroundTestUsesTheInclusiveValidRange) {
  Head h;
  h.data_type = 4, h.bytes_per_sample = 2;
  Bytes b = kiftest::MakeFile(h);
  kiftest::PutChan(b, 1, Chan{.data_type = 4, .bytes_per_sample = 2, .valid_min = -5, .valid_max = 7});
  C_KIF k;
  OpenLoaded(b, k);
  for (const auto& [v, rc] : std::vector<std::pair<std::int16_t, int>>{{-6, -1}, {-5, 0}, {7, 0}, {8, -1}}) {
    EXPECT_EQ(k.TestIfBackgroundPixel(reinterpret_cast<char*>(const_cast<std::int16_t*>(&v))), rc) << v;
  }
}

TEST_F(KifAccess, CoordinatesFollowTheView) {
  Head h;
  h.first_col = 10, h.last_col = 29, h.first_row = 10, h.last_row = 29;
  h.origin_x = 1000, h.origin_y = 5000, h.cell_x = 2, h.cell_y = 2;
  const std::string path = Path("c.ZRB_QIF");
  WriteFile(path, kiftest::MakeFile(h));
  C_KIF k;
  ASSERT_EQ(k.Open(path.c_str(), 1, 0, nullptr), 0);
  EXPECT_EQ(k.FileX_2_MapX(10), 1020.0);
  EXPECT_EQ(k.FileY_2_MapY(10), 4980.0);
  EXPECT_EQ(k.MapX_2_FileX(1020.9), 10);
  EXPECT_EQ(k.MapX_2_FileX(1021.0), 11);
  EXPECT_EQ(k.MapY_2_FileY(4979.1), 10);

  KIF_HEAD view;
  k.GetMainHeader(&view);
  view.origin_x = 1000, view.origin_y = 5000, view.cell_x = 4, view.cell_y = 4;
  ASSERT_EQ(k.SetResolution(&view), 0);
  EXPECT_EQ(k.FileX_2_MapX(10), 1040.0);
  EXPECT_EQ(k.MapY_2_FileY(4960.0), 10);
}

}  // namespace
