// Merge inputs, the merged grid, output creation, input reads and the
// operation table.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kifutil/merge_inputs.h"
#include "kifutil/kif_records.h"
#include "kifutil/tests/merge_files.h"
#include "kifutil/world_grid.h"
#include "platform/base/file.h"
#include "platform/base/msgbox.h"

namespace {

using namespace mergetest;
using kifutil::KIF_MERGE_ITEM;

// Shared ground for the tests that go through files or message boxes. Write() turns an Input
// description into a file in the test's folder and Read() passes that file to ReadMergeInput
// through a handle. The boxes raised on the way collect in boxes_, so a test can check the return
// code, the filled item and the exact text together. The case tables further down run through
// classes derived from this one.
class MergeInputs : public kiftest::TempDir {
 protected:
  std::string Write(const Input& in, const std::string& name = "in.ZRB_QIF") {
    const std::string path = Path(name);
    kiftest::WriteFile(path, MakeInput(in));
    return path;
  }
  // Reads an input's record as the drivers do; the box texts in *boxes.
  int Read(const std::string& path, KIF_MERGE_ITEM* item) {
    // The handle is made from a descriptor opened and closed here, so ReadMergeInput must leave it
    // open. The open is read-only, which is all that reading an input may need.
    const int fd = ::open(path.c_str(), O_RDONLY);
    EXPECT_GE(fd, 0);
    const int rc = kifutil::ReadMergeInput(kifutil::HandleFromFd(fd), item);
    ::close(fd);
    return rc;
  }
  // Copies the texts in the order the boxes were raised. Comparing the whole vector checks number,
  // order and wording at once, and an empty vector means no box.
  std::vector<std::string> Texts() const {
    std::vector<std::string> t;
    for (const auto& c : boxes_.calls()) t.push_back(c.text);
    return t;
  }
  // Lives as long as the test and is not cleared between calls, so a test with several failing
  // calls finds the second box at index 1.
  plat::ScopedRecordingPresenter boxes_;
};

// A zeroed item with no channel chosen. The -1 matters because 0 is a real channel: ReadMergeInput
// picks one itself on -1 but keeps a given 1.
KIF_MERGE_ITEM Item() {
  KIF_MERGE_ITEM m;
  std::memset(&m, 0, sizeof m);
  m.channel = -1;
  return m;
}

struct ReadCase {
  const char* name;
  // Changes the description before the file's bytes are built, so the header still agrees with the
  // data. May be null.
  std::function<void(Input&)> input;
  // Patches the finished bytes, for headers that contradict themselves or files cut short. May be
  // null; the tiled cases use both hooks.
  std::function<void(Bytes&)> bytes;
  int channel;        // on entry
  int rc;
  const char* box;    // expected text, or "" for none
  int want_channel;   // on success
  int want_kind;
};

// Channels count from 0, so 2 is already beyond a file of two. With -1 on entry, the surface with
// product flags 0 gives channel 0 and the file with 0x40 gives channel 1. The patched offsets are
// header fields: first and last column at 32 and 36, rows at 40 and 44, channel count at 48. The
// georec fills bytes 1280 to 1791, so a cut at 1500 splits it; a cut at 3100 leaves 28 bytes of
// the channel header that starts at 3072.
const ReadCase kReadCases[] = {
    {"SurfaceFirstChannel", [](Input& i) { i.kind = kSurface, i.product_flags = 0, i.values.resize(2); }, nullptr,
     -1, 0, "", 0, 1},
    {"SecondChannelByFlag", [](Input& i) { i.product_flags = 0x40, i.values.resize(2); }, nullptr, -1, 0, "", 1, 0},
    {"ChosenChannel", [](Input& i) { i.values.resize(2); }, nullptr, 1, 0, "", 1, 0},
    {"SeismicRefused", [](Input& i) { i.kind = "PROFILE SEISMIC"; }, nullptr, -1, -1,
     "Error in image file parameter : unknown type of data", 0, 0},
    {"OlderVersionRefused", [](Input& i) { i.version = "3.0"; }, nullptr, -1, -1,
     "Error in Image parameter : bad data format", 0, 0},
    {"ForeignFileRefused", nullptr, [](Bytes& b) { b.text(0, "GIF89a"); }, -1, -1,
     "Error in Image parameter : bad data format", 0, 0},
    {"ChannelBeyondTheFile", [](Input& i) { i.values.resize(2); }, nullptr, 2, -1,
     "Error in Image parameter : bad data format", 0, 0},
    {"UnknownDataType", [](Input& i) { i.data_type = 9; }, nullptr, -1, -1,
     "Error in Image parameter : bad data format", 0, 0},
    {"SampleSizeOfAnotherType", nullptr, [](Bytes& b) { b.i16(54, 2); }, -1, -1,
     "Error in Image parameter : bad data format", 0, 0},
    {"OffTheWorldGrid", [](Input& i) { i.origin_shift = 0.25; }, nullptr, -1, -1,
     "Error in image file parameter : invalid geographical limit", 0, 0},
    {"NoChannels", nullptr, [](Bytes& b) { b.i32(48, 0); }, -1, -1, "No Data In Image file", 0, 0},
    {"CutInsideTheGeoRec", nullptr, [](Bytes& b) { b.resize(1500); }, -1, -1, "Unable to read file", 0, 0},
    {"CutBeforeTheChannel", nullptr, [](Bytes& b) { b.resize(3100); }, -1, -1, "Unable to read file", 0, 0},
    // A tiled file holds no data area to check, but its limits must still
    // run forwards.
    {"TiledRowsBackwards", [](Input& i) { i.tiled = true; },
     [](Bytes& b) { b.i32(40, kRow + 7), b.i32(44, kRow); }, -1, -1, "Unable to read file", 0, 0},
    {"TiledColumnsBackwards", [](Input& i) { i.tiled = true; },
     [](Bytes& b) { b.i32(32, kCol + 9), b.i32(36, kCol); }, -1, -1, "Unable to read file", 0, 0},
};

class ReadMergeInputCases : public MergeInputs, public ::testing::WithParamInterface<ReadCase> {};

// Builds the file from the description, patches it, reads it once and then follows the expected
// return code: success must be silent and fill the item, refusal must raise exactly one box.
TEST_P(ReadMergeInputCases, ReadsOrRefusesWithTheRightText) {
  const ReadCase& c = GetParam();
  Input in;
  if (c.input) c.input(in);
  Bytes b = MakeInput(in);
  // Must follow MakeInput, which would otherwise build over the patch. The patched bytes are kept
  // to compare with the file at the end.
  if (c.bytes) c.bytes(b);
  const std::string path = Path("in.ZRB_QIF");
  kiftest::WriteFile(path, b);
  KIF_MERGE_ITEM item = Item();
  item.channel = c.channel;
  EXPECT_EQ(Read(path, &item), c.rc);
  if (c.rc == 0) {
    EXPECT_TRUE(boxes_.calls().empty());
    EXPECT_EQ(item.channel, c.want_channel);
    EXPECT_EQ(item.kind, c.want_kind);
    EXPECT_EQ(item.first_col, in.first_col);
    // Limits are cell centres, not outer edges: the x limits lie 9 apart for ten one-metre
    // columns, and the y limits 7 apart for eight rows.
    EXPECT_DOUBLE_EQ(item.x_min, 1000.5);
    EXPECT_DOUBLE_EQ(item.y_max, 5999.5);
    EXPECT_DOUBLE_EQ(item.x_max, 1009.5);
    EXPECT_DOUBLE_EQ(item.y_min, 5992.5);
  } else {
    // ASSERT rather than EXPECT, because the lines after it index the first box and must not run
    // when there is none.
    ASSERT_EQ(boxes_.calls().size(), 1u);
    EXPECT_EQ(boxes_.calls()[0].text, c.box);
    EXPECT_EQ(boxes_.calls()[0].caption, "Merge Functions");
    EXPECT_EQ(boxes_.calls()[0].flags, MB_ICONERROR);
  }
  EXPECT_EQ(kiftest::ReadFile(path).data(), b.data());  // the input is only read
}

// The case name becomes part of the test name, so googletest needs it unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Inputs, ReadMergeInputCases, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct CompatCase {
  const char* name;
  std::function<void(KIF_MERGE_ITEM&)> change;
  const char* box;  // "" when compatible
};

// Each case changes a copy of the reference item, mostly in one field. The last changes both kind
// and cell size and expects the resolution text, which fixes that cell size is compared first.
const CompatCase kCompatCases[] = {
    {"Equal", [](KIF_MERGE_ITEM&) {}, ""},
    {"CellSize", [](KIF_MERGE_ITEM& m) { m.cell_x = 0.25; }, "Image file resolution does not match"},
    {"CellHeight", [](KIF_MERGE_ITEM& m) { m.cell_y = 0.25; }, "Image file resolution does not match"},
    {"Kind", [](KIF_MERGE_ITEM& m) { m.kind = 1; },
     "Image files are not of the same type (one is a DTM an the other one is a mosaic for instance)"},
    {"DataType", [](KIF_MERGE_ITEM& m) { m.data_type = 3; }, "Pixel size in Image files does not match"},
    {"ScaleOffset", [](KIF_MERGE_ITEM& m) { m.scale_offset = 0.5; },
     "Pixel data value in image files have not the same scale"},
    {"ScaleDivisor", [](KIF_MERGE_ITEM& m) { m.scale_divisor = 10; },
     "Pixel data value in image files have not the same scale"},
    {"Projection", [](KIF_MERGE_ITEM& m) { Geo_Rec_Build(&m.georec, 232); },
     "Projection information in Image files does not match"},
    {"CellSizeBeforeKind", [](KIF_MERGE_ITEM& m) { m.kind = 1, m.cell_x = 2; }, "Image file resolution does not match"},
};

class CheckCompatibleCases : public MergeInputs, public ::testing::WithParamInterface<CompatCase> {};

TEST_P(CheckCompatibleCases, FirstDifferenceDecides) {
  KIF_MERGE_ITEM ref = Item();
  // Cell sizes, data type and divisor are set to values the cases then move away from; kind and
  // scale offset stay at the 0 that Item() gives them.
  ref.cell_x = ref.cell_y = 0.5;
  ref.data_type = 1;
  ref.scale_divisor = 1;
  ASSERT_EQ(Geo_Rec_Build(&ref.georec, 231), 0);
  KIF_MERGE_ITEM item = ref;
  GetParam().change(item);
  const std::string box = GetParam().box;
  // The result is 1 for compatible and 0 for refused, the reverse of the calls here that return 0
  // on success.
  EXPECT_EQ(kifutil::CheckKifCompatible(&item, &ref), box.empty() ? 1 : 0);
  EXPECT_EQ(Texts(), box.empty() ? std::vector<std::string>{} : std::vector<std::string>{box});
}

INSTANTIATE_TEST_SUITE_P(Pairs, CheckCompatibleCases, ::testing::ValuesIn(kCompatCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MergeGrid, WindowLimitsOnTheWorldGrid) {
  struct Case {
    double cell, x_min, x_max, y_min, y_max;
    // The first row comes from y_max, since rows count downwards from the top. With one-metre
    // cells and the origin at -21000000.5, x = 1000 gives 21001000.5 + 0.5 = 21001001, and y =
    // 6000 gives 21000000.5 - 6000 + 0.5 = 20994001.
    kifutil::CellLimits want;  // cols then rows
  };
  const Case cases[] = {
      {1.0, 1000, 2000, 5000, 6000, {21001001, 21002001, 20994001, 20995001}},
      {0.5, 1000, 1000.5, 5999.5, 6000, {42002001, 42002002, 41988001, 41988002}},
      // Limits no file can hold: tiny cells, far and non-finite windows.
      {1e-9, 1000, 2000, 5000, 6000, {0, 0, 0, 0}},
      {1.0, -3e7, 2000, 5000, 6000, {0, 21002001, 20994001, 20995001}},
      {1.0, 1000, 2000, 5000, 1e300, {21001001, 21002001, 0, 20995001}},
      {1.0, 1000, std::nan(""), 5000, 6000, {21001001, 0, 20994001, 20995001}},
  };
  for (const Case& c : cases) {
    KIF_MERGE_ITEM m = Item();
    m.cell_x = m.cell_y = c.cell;
    // A limit that is negative, not finite or too large for 32 bits becomes 0, and the others are
    // still worked out. At x = -3e7 only first_col drops to 0; at a cell of 1e-9 all four do.
    kifutil::ApplyMergeWindow(&m, c.x_min, c.x_max, c.y_min, c.y_max);
    SCOPED_TRACE(c.cell);
    EXPECT_EQ(m.first_col, c.want.first_col);
    EXPECT_EQ(m.last_col, c.want.last_col);
    EXPECT_EQ(m.first_row, c.want.first_row);
    EXPECT_EQ(m.last_row, c.want.last_row);
    // The map limit is stored as given, even when its grid index came out as 0.
    EXPECT_EQ(m.x_min, c.x_min);
  }
}

TEST(MergeGrid, UnionAndStartingRanges) {
  KIF_MERGE_ITEM a = Item(), b = Item();
  a.first_col = 10, a.last_col = 20, a.first_row = 5, a.last_row = 9, a.x_min = 10, a.x_max = 20, a.y_min = 1,
  a.y_max = 5;
  b.first_col = 15, b.last_col = 30, b.first_row = 2, b.last_row = 7, b.x_min = 15, b.x_max = 30, b.y_min = 3,
  b.y_max = 8;
  // The first item grows to the box around both: columns 10 to 20 and 15 to 30 give 10 to 30, rows
  // 5 to 9 and 2 to 7 give 2 to 9. The map limits follow the same rule.
  kifutil::UnionKifExtents(&a, &b);
  EXPECT_EQ(std::vector<int>({a.first_col, a.last_col, a.first_row, a.last_row}), std::vector<int>({10, 30, 2, 9}));
  EXPECT_EQ(std::vector<double>({a.x_min, a.x_max, a.y_min, a.y_max}), std::vector<double>({10, 30, 1, 8}));

  struct Case {
    int kind, flags;
    double lo, hi;
  };
  // A plain mosaic starts with the fixed range 1 to 255. A surface, or a file with flag 0x100,
  // starts with the reversed range 65535 to 1, so that the first tracked sample sets both ends.
  for (const Case& c : {Case{0, 0, 1, 255}, Case{0, 0x100, 65535, 1}, Case{1, 0, 65535, 1}}) {
    KIF_MERGE_ITEM in = Item(), merged;
    // The input's own valid_min of 7 must not carry over, and its channel 2 of 3 becomes channel 0
    // of 1 in the merged item.
    in.kind = c.kind, in.product_flags = c.flags, in.n_channels = 3, in.channel = 2, in.valid_min = 7;
    kifutil::InitMergedItem(&merged, &in);
    EXPECT_EQ(merged.valid_min, c.lo);
    EXPECT_EQ(merged.valid_max, c.hi);
    EXPECT_EQ(merged.n_channels, 1);
    EXPECT_EQ(merged.channel, 0);
  }
}

// One output and one input sample with the expected result. `tracked` tells whether that result
// must also widen the item's valid range.
struct OpCase {
  int type, op;
  std::uint16_t out, in, want;
  bool tracked;
};

class MergeOperations : public ::testing::TestWithParam<OpCase> {};

TEST_P(MergeOperations, OneSamplePair) {
  const OpCase& c = GetParam();
  KIF_MERGE_ITEM m = Item();
  m.data_type = c.type;
  // Starts from the reversed range, so one tracked sample makes both ends equal to it and an
  // untracked one leaves 65535 and 1 visible.
  m.valid_min = 65535, m.valid_max = 1;
  // The pair sits between two pairs that hold no data in the input.
  std::uint8_t out[6] = {}, in[6] = {};
  // Type 3 samples take two bytes and the others one. The buffers hold three samples of the wider
  // size.
  const int b = c.type == 3 ? 2 : 1;
  for (int i = 0; i < 3; ++i) std::memcpy(out + i * b, &c.out, static_cast<std::size_t>(b));
  std::memcpy(in + b, &c.in, static_cast<std::size_t>(b));
  kifutil::MergeTileValues(&m, out, in, 3, c.op);
  // Zeroed first, because a one-byte copy fills only the low byte of the 16-bit value.
  std::uint16_t got = 0, edge = 0;
  std::memcpy(&got, out + b, static_cast<std::size_t>(b));
  std::memcpy(&edge, out, static_cast<std::size_t>(b));
  EXPECT_EQ(got, c.want);
  // The difference operations clear an output sample whose input holds no data; the others leave
  // it. Types the table does not handle are left alone even then.
  const bool clears = (c.op == 4 || c.op == 5) && (c.type == 1 || c.type == 3);
  EXPECT_EQ(edge, clears ? 0 : c.out);
  EXPECT_EQ(m.valid_min, c.tracked ? c.want : 65535);
  EXPECT_EQ(m.valid_max, c.tracked ? c.want : 1);
}

// Operation 4 takes the difference either way round and 5 only where the input is brighter, both
// plus one: 7 and 9 give 3, while 9 and 7 give 3 under 4 but 0 under 5. An average adds one before
// halving, (3 + 4 + 1) / 2 = 4, and 65535 with 65534 sums beyond 16 bits, so it needs a wider
// type.
INSTANTIATE_TEST_SUITE_P(
    Table, MergeOperations,
    ::testing::Values(
        // Differences: equal values and dimmer inputs give no data; a
        // difference is at least 1 and is tracked for both types.
        OpCase{1, 4, 7, 7, 0, false}, OpCase{1, 4, 7, 9, 3, true}, OpCase{1, 4, 9, 7, 3, true},
        OpCase{1, 5, 9, 7, 0, false}, OpCase{1, 5, 7, 9, 3, true}, OpCase{1, 4, 0, 9, 0, false},
        OpCase{1, 5, 0, 9, 0, false}, OpCase{3, 4, 1, 65535, 65535, true}, OpCase{3, 5, 60000, 60001, 2, true},
        // Averages round half up.
        OpCase{1, 3, 3, 4, 4, false}, OpCase{1, 3, 3, 3, 3, false}, OpCase{1, 3, 0, 5, 5, false},
        OpCase{3, 3, 65535, 65534, 65535, true}, OpCase{1, 3, 255, 254, 255, false},
        // Copies, minimum and maximum: no data in the output takes the input.
        OpCase{1, 0, 7, 9, 9, false}, OpCase{1, 0, 7, 0, 7, false}, OpCase{3, 0, 7, 900, 900, true},
        OpCase{1, 1, 7, 9, 7, false}, OpCase{1, 1, 0, 9, 9, false}, OpCase{3, 1, 700, 9, 9, true},
        OpCase{3, 1, 7, 900, 7, true}, OpCase{1, 2, 7, 9, 9, false}, OpCase{3, 2, 900, 7, 900, true},
        OpCase{3, 2, 0, 7, 7, true}, OpCase{3, 2, 5, 0, 5, false},
        // Other codes and types leave the output as it was.
        OpCase{1, 6, 7, 9, 7, false}, OpCase{1, -1, 7, 9, 7, false}, OpCase{2, 0, 7, 9, 7, false}));

class CreateOutput : public MergeInputs {
 protected:
  // An item of three rows and `cols` columns; both limits are inclusive, hence the minus one. Type
  // 3 gives a 16-bit surface, type 1 a byte mosaic.
  KIF_MERGE_ITEM Merged(int type, int cols) {
    KIF_MERGE_ITEM m = Item();
    EXPECT_EQ(Geo_Rec_Build(&m.georec, 231), 0);
    m.cell_x = m.cell_y = 1;
    m.first_col = kCol, m.last_col = kCol + cols - 1, m.first_row = kRow, m.last_row = kRow + 2;
    m.data_type = type, m.bytes_per_sample = static_cast<std::int16_t>(type == 3 ? 2 : 1);
    m.n_channels = 1, m.channel = 0, m.kind = type == 3 ? 1 : 0;
    m.valid_min = 3, m.valid_max = 250, m.scale_offset = -1.5, m.scale_divisor = 10;
    m.spare_218[0] = 0xAB, m.spare_218[1] = 0xCD, m.depth_range = 4, m.product_flags = 0x40;
    return m;
  }
};

TEST_F(CreateOutput, StripFileAtLiteralOffsets) {
  // Lines are padded: 1001 samples need 1001 or 2002 bytes and take 1024 or 2048. Both rounds use
  // the same path, so the second creation goes over the first file.
  for (const auto& [type, lineBytes] : {std::pair{1, 1024}, std::pair{3, 2048}}) {
    SCOPED_TRACE(type);
    KIF_MERGE_ITEM m = Merged(type, 1001);
    const std::string path = Path("out.ZRB_QIF");
    ASSERT_EQ(kifutil::CreateMergedKif(nullptr, path.c_str(), &m, 0), 0);
    EXPECT_EQ(m.line_bytes, lineBytes);
    const Bytes b = kiftest::ReadFile(path);
    // The data starts at 16384, which is the 3072 bytes before the channel header plus 13312 for
    // one channel. Three lines follow, so the sizes are 19456 and 22528.
    ASSERT_EQ(b.size(), 16384u + 3u * static_cast<std::size_t>(lineBytes));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b.data()[0])), "Kor-V Image");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b.data()[16])), "3.1");
    EXPECT_EQ(b.get<std::int32_t>(32), kCol);
    EXPECT_EQ(b.get<std::int32_t>(36), kCol + 1000);
    EXPECT_EQ(b.get<std::int32_t>(48), 1);
    EXPECT_EQ(b.get<double>(56), -21000000.5);
    EXPECT_EQ(b.get<double>(64), 21000000.5);
    EXPECT_EQ(b.get<std::uint8_t>(216), 2);
    EXPECT_EQ(b.get<std::uint8_t>(218), 0xAB);
    EXPECT_EQ(b.get<std::uint8_t>(219), 0xCD);
    EXPECT_EQ(b.get<std::int32_t>(220), 16384);
    EXPECT_EQ(b.get<std::int32_t>(224), lineBytes);
    EXPECT_EQ(b.get<std::int32_t>(248), 2);
    EXPECT_EQ(b.get<std::int32_t>(252), 4);
    EXPECT_EQ(b.get<std::uint8_t>(256), ' ');
    EXPECT_EQ(b.get<std::uint8_t>(1279), ' ');
    EXPECT_EQ(std::memcmp(&b.data()[1280], &m.georec, 512), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b.data()[3072])), type == 3 ? "SURFACE" : "NARIX GEO_ENCODE");
    EXPECT_EQ(b.get<std::int16_t>(3072 + 128), type);
    // Both items carry the same offset and divisor, yet only the surface is marked as scaled.
    EXPECT_EQ(b.get<std::int16_t>(3072 + 142), type == 3 ? 1 : 0);  // scaled
    EXPECT_EQ(b.get<double>(3072 + 144), -1.5);
    EXPECT_EQ(b.get<double>(3072 + 192), 3);
    EXPECT_EQ(b.get<std::int16_t>(3072 + 208), 2);
    // Each of the three planes is 512 bytes, or 256 entries of 16 bits, and entry 200 must hold
    // 200.
    for (int plane = 0; plane < 3; ++plane) EXPECT_EQ(b.get<std::int16_t>(3072 + 256 + plane * 512 + 2 * 200), 200);
    EXPECT_EQ(b.get<std::uint8_t>(3072 + 2560), ' ');  // channel comments
    // As many zeros as there are data bytes, so a new file holds no data anywhere until tiles are
    // merged into it.
    EXPECT_EQ(std::count(b.data().begin() + 16384, b.data().end(), 0), 3 * lineBytes);
  }
  EXPECT_TRUE(boxes_.calls().empty());
}

TEST_F(CreateOutput, RefusalsLeaveNoFile) {
  const std::string path = Path("out.ZRB_QIF");
  KIF_MERGE_ITEM m = Merged(1, 10);
  // A zero cell size returns 1 without a box, unlike the bad grid limits below, which return -1
  // and explain themselves.
  m.cell_x = 0;
  EXPECT_EQ(kifutil::CreateMergedKif(nullptr, path.c_str(), &m, 0), 1);
  EXPECT_TRUE(boxes_.calls().empty());
  // The plus signs turn the lambdas into plain function pointers; without them the list would have
  // no common type.
  for (auto change : {+[](KIF_MERGE_ITEM& k) { k.first_row = 0; }, +[](KIF_MERGE_ITEM& k) { k.last_col = k.first_col - 1; },
                      +[](KIF_MERGE_ITEM& k) { k.last_col = INT32_MAX; }}) {
    m = Merged(3, 10);  // the last: a line of 16-bit samples beyond 2 GiB
    change(m);
    EXPECT_EQ(kifutil::CreateMergedKif(nullptr, path.c_str(), &m, 0), -1);
  }
  EXPECT_EQ(Texts(), std::vector<std::string>(3, "Error in image file parameter : invalid geographical limit"));
  EXPECT_FALSE(kiftest::Exists(path));
}

TEST_F(CreateOutput, FailedWriteRemovesTheFile) {
  const std::string path = Path("out.ZRB_QIF");
  KIF_MERGE_ITEM m = Merged(1, 10);
  {
    // The fault ends with the block, so it cannot affect the checks after it. The number picks the
    // write that fails: 1 is the first, and 2 in the later block lets that one through and stops
    // the zero fill.
    plat::ScopedIoFault fault(plat::IoDirection::Write, 1, plat::IoFault::Fail, ENOSPC);
    EXPECT_EQ(kifutil::CreateMergedKif(nullptr, path.c_str(), &m, 0), -1);
  }
  EXPECT_FALSE(kiftest::Exists(path));
  ASSERT_EQ(boxes_.calls().size(), 1u);
  EXPECT_EQ(boxes_.calls()[0].text, "Error while writing in file");
  EXPECT_EQ(boxes_.calls()[0].caption, "Merge Functions");
  // A failed zero fill (reported by the record layer) removes it as well.
  {
    plat::ScopedIoFault fault(plat::IoDirection::Write, 2, plat::IoFault::Fail, ENOSPC);
    EXPECT_EQ(kifutil::CreateMergedKif(nullptr, path.c_str(), &m, 0), -1);
  }
  EXPECT_FALSE(kiftest::Exists(path));
  ASSERT_EQ(boxes_.calls().size(), 2u);
  // A different caption from the first failure, because this box comes from the record layer and
  // not from the merge code.
  EXPECT_EQ(boxes_.calls()[1].caption, "Kifutil functions");
}

TEST_F(MergeInputs, SegmentsHoldNoDataOutsideTheFileAndTheValidRange) {
  // Strip and tiled files must give the same samples for the same request.
  for (bool tiled : {false, true}) {
    SCOPED_TRACE(tiled);
    Input in;
    in.tiled = tiled;
    in.valid_max = 200;
    // Later fills overwrite earlier ones: the background is 100, with 250 above the valid maximum
    // and 200 exactly on it.
    in.Fill(kCol, kRow, 10, 8, 100).Fill(kCol + 2, kRow + 1, 1, 1, 250).Fill(kCol + 3, kRow + 1, 1, 1, 200);
    const std::string path = Write(in);
    const int fd = ::open(path.c_str(), O_RDONLY);
    const HANDLE h = kifutil::HandleFromFd(fd);
    KIF_HEAD head;
    KIF_CHAN_HEAD chan;
    ASSERT_TRUE(kifutil::ReadInputHeaders(h, 0, &head, &chan));
    std::uint8_t row[14];
    ASSERT_EQ(kifutil::ReadInputSegment(h, head, chan, 0, kCol - 2, kRow + 1, row, 14), 0);
    // The request starts two columns left of the file and runs two past its right edge, so both
    // ends are 0. Index 4 is column kCol + 2, where 250 exceeds 200 and reads as 0; index 5 shows
    // that 200 itself is still valid.
    const std::uint8_t want[14] = {0, 0, 100, 100, 0, 200, 100, 100, 100, 100, 100, 100, 0, 0};
    EXPECT_TRUE(std::equal(row, row + 14, want));
    // A row wholly above the file is not an error: the call succeeds and must overwrite the
    // samples left in the buffer by the previous read with zeros.
    ASSERT_EQ(kifutil::ReadInputSegment(h, head, chan, 0, kCol, kRow - 1, row, 14), 0);
    EXPECT_EQ(std::count(row, row + 14, 0), 14);
    ::close(fd);
  }
}

}  // namespace
