// Strip merging and differencing on small inputs with features at known
// cells; the merged cells are compared with what each input holds there.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kifutil/kif_merge.h"
#include "kifutil/tests/merge_files.h"
#include "platform/base/msgbox.h"
#include "platform/messages/msg_types.h"
#include "testing/recording_window.h"

namespace {

using namespace mergetest;

using Name = char[260];

// Fixture for the strip merge and, through derived classes, for its refusals and the difference.
// Files live in the fixture's folder and message boxes are recorded in boxes_, so a test can check
// their text. The helpers are public because the setup functions in kRefusals call them from
// outside the class.
class StripMerge : public kiftest::TempDir {
 public:
  std::string Write(const Input& in, const std::string& name) {
    const std::string path = Path(name);
    kiftest::WriteFile(path, MakeInput(in));
    return path;
  }
  // Copies each path into a 260-byte array filled with zeros, so a path of at most 259 bytes ends
  // in a null. The result owns the bytes that the merge is given by pointer, so it must stay alive
  // until the call returns.
  std::vector<std::array<char, 260>> Names(const std::vector<std::string>& paths) {
    std::vector<std::array<char, 260>> n(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
      n[i].fill('\0');
      std::memcpy(n[i].data(), paths[i].data(), paths[i].size());
    }
    return n;
  }
  // Runs the strip merge without a progress window. Null channels leave the choice of channel to
  // the merge, and four zeros as window give the whole extent of the inputs.
  int Merge(const std::vector<std::string>& paths, const std::string& out, int op, const int* channels = nullptr,
            double x0 = 0, double x1 = 0, double y0 = 0, double y1 = 0) {
    auto n = Names(paths);
    return mergekif2(nullptr, reinterpret_cast<const Name*>(n.data()), static_cast<int>(n.size()), out.c_str(),
                     channels, op, x0, x1, y0, y1);
  }
  // The texts of the boxes shown so far, printed when a merge that should succeed fails.
  std::vector<std::string> Texts() const {
    std::vector<std::string> t;
    for (const auto& c : boxes_.calls()) t.push_back(c.text);
    return t;
  }
  std::string Put(const std::string& name, const Bytes& b) {
    kiftest::WriteFile(Path(name), b);
    return Path(name);
  }
  std::string Dir() const { return dir_; }
  std::string File(const std::string& name) const { return Path(name); }

 protected:
  plat::ScopedRecordingPresenter boxes_;
};

// Three mosaics: A over cells 0..9 x 0..7 (relative to kCol, kRow), B
// shifted right by 6 and down by 4, C left of A and overlapping it by 2.
struct Three {
  Input a, b, c;
  Three() {
    // Only the limits that differ are set. C keeps the rows of A, so the three together span
    // columns -8..15 and rows 0..11 relative to kCol, kRow.
    b.first_col = kCol + 6, b.last_col = kCol + 15, b.first_row = kRow + 4, b.last_row = kRow + 11;
    c.first_col = kCol - 8, c.last_col = kCol + 1;
    a.Fill(kCol, kRow, 10, 8, 10).Fill(kCol + 7, kRow + 5, 2, 2, 0);  // a hole where B shows
    // The 99 here and the 77 in C lie where no other input has cells, so each shows whether its
    // input landed in the right place.
    b.Fill(b.first_col, b.first_row, 10, 8, 20).Fill(kCol + 12, kRow + 9, 1, 1, 99);
    c.Fill(c.first_col, c.first_row, 10, 8, 30).Fill(kCol - 6, kRow + 2, 1, 1, 77);
  }
};

TEST_F(StripMerge, FirstNameShowsInTheOverlapAndTracksAreMerged) {
  Three t;
  const std::string a = Write(t.a, "a.ZRB_QIF"), b = Write(t.b, "b.ZRB_QIF"), c = Write(t.c, "c.ZRB_QIF");
  MakeTrackSet(dir_, "a", 1);
  MakeTrackSet(dir_, "b", 2);  // C has none
  // Five objects, a count that the inputs' 1 + 2 cannot give: if the old set were kept or added
  // to, the count checked below would be 5 or 8 instead of 3.
  MakeTrackSet(dir_, "out", 5);  // stale: replaced by the new output's own
  const auto before = kiftest::ReadFile(a).data();
  const std::string out = Path("out.ZRB_QIF");
  ASSERT_EQ(Merge({a, b, c}, out, 0), 0) << ::testing::PrintToString(Texts());
  EXPECT_TRUE(boxes_.calls().empty());

  Output o(out);
  EXPECT_EQ(o.first_col(), kCol - 8);
  EXPECT_EQ(o.last_col(), kCol + 15);
  EXPECT_EQ(o.first_row(), kRow);
  EXPECT_EQ(o.last_row(), kRow + 11);
  // The merged rows are 24 cells wide, yet a line takes 512 bytes; the 15-cell rows of the surface
  // test below give the same length.
  EXPECT_EQ(o.line_bytes(), 512);
  for (std::int32_t r = o.first_row(); r <= o.last_row(); ++r) {
    for (std::int32_t col = o.first_col(); col <= o.last_col(); ++col) {
      // The first name is merged last: its data wins, then B's over C's.
      std::uint16_t want = t.a.At(col, r);
      if (want == 0) want = t.b.At(col, r);
      if (want == 0) want = t.c.At(col, r);
      ASSERT_EQ(o.At(col, r), want) << col - kCol << " " << r - kRow;
    }
  }
  EXPECT_EQ(o.At(kCol + 7, kRow + 5), 20);  // through A's hole
  // For mosaics the range is 1..255 although the samples written lie between 10 and 99; the
  // surface test below expects the range of the written samples instead.
  EXPECT_EQ(o.valid_min(), 1);
  EXPECT_EQ(o.valid_max(), 255);
  EXPECT_EQ(TrackObjects(Path("out_track.ZRB_VOB")), 3);
  EXPECT_EQ(kiftest::ReadFile(a).data(), before);
  EXPECT_EQ(TrackObjects(Path("a_track.ZRB_VOB")), 1);
}

TEST_F(StripMerge, SurfacesTakeTheLargerDepthAndTheWrittenRange) {
  // The same inputs go in once as strips and once tiled, and the expected cells are the same for
  // both.
  for (bool tiled : {false, true}) {
    SCOPED_TRACE(tiled);
    Input s1, s2;
    for (Input* s : {&s1, &s2}) {
      s->kind = kSurface, s->data_type = 3, s->valid_min = 1, s->valid_max = 5000, s->product_flags = 0;
      s->tiled = tiled;
    }
    // The surfaces share columns 5..9. The 800 lies in the first one alone, the 900 and one of the
    // 6000s lie in the shared part, and the other 6000 lies in the second one alone.
    s2.first_col = kCol + 5, s2.last_col = kCol + 14;
    s1.Fill(kCol, kRow, 10, 8, 1200).Fill(kCol + 1, kRow + 1, 1, 1, 800);
    s2.Fill(s2.first_col, kRow, 10, 8, 1500).Fill(kCol + 6, kRow + 2, 1, 1, 900);
    // Outside the valid range: no data wherever it is read from.
    s2.Fill(kCol + 7, kRow + 3, 1, 1, 6000).Fill(kCol + 14, kRow + 7, 1, 1, 6000);
    const std::string out = Path("surf.ZRB_QIF");
    ASSERT_EQ(Merge({Write(s1, "s1.ZRB_QIF"), Write(s2, "s2.ZRB_QIF")}, out, 2), 0);
    Output o(out);
    EXPECT_EQ(o.data_type(), 3);
    EXPECT_EQ(o.line_bytes(), 512);
    EXPECT_EQ(o.At(kCol + 1, kRow + 1), 800);
    EXPECT_EQ(o.At(kCol + 6, kRow + 2), 1200);   // larger of 1200 and 900
    EXPECT_EQ(o.At(kCol + 7, kRow + 3), 1200);   // 6000 is no data
    EXPECT_EQ(o.At(kCol + 14, kRow + 7), 0);
    EXPECT_EQ(o.At(kCol + 9, kRow + 0), 1500);
    // The range comes from the cells written, not from the inputs' 1..5000: 800 survives where
    // only the first surface has data, 900 lost to 1200, and 6000 was no data.
    EXPECT_EQ(o.valid_min(), 800);
    EXPECT_EQ(o.valid_max(), 1500);
  }
}

TEST_F(StripMerge, WindowAppliesOnlyWhenAllFourValuesAreGiven) {
  Three t;
  const std::vector<std::string> in = {Write(t.a, "a.ZRB_QIF"), Write(t.b, "b.ZRB_QIF")};
  // A window in map units and the cell limits the output should have. Rows grow as y falls, so y1
  // sets the first row and y0 the last.
  struct Case {
    double x0, x1, y0, y1;
    std::int32_t fc, lc, fr, lr;
  };
  // Column kCol is at x 1000.5, row kRow at y 5999.5.
  const Case cases[] = {
      {0, 0, 0, 0, kCol, kCol + 15, kRow, kRow + 11},
      {0, 1004.5, 5990.5, 5995.5, kCol, kCol + 15, kRow, kRow + 11},
      {1002.5, 1008.5, 5994.5, 5997.5, kCol + 2, kCol + 8, kRow + 2, kRow + 5},
      {990.5, 1030.5, 5980.5, 6001.5, kCol - 10, kCol + 30, kRow - 2, kRow + 19},  // larger than the inputs
  };
  // In the second case x0 is 0, so the other three values are ignored and the whole extent is
  // merged. In the third, x 1002.5 is 2 cells right of 1000.5, giving kCol + 2, and y 5997.5 is 2
  // below 5999.5, giving kRow + 2. The last window is kept as given, with empty cells around the
  // inputs.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x0);
    const std::string out = Path("w.ZRB_QIF");
    ASSERT_EQ(Merge(in, out, 0, nullptr, c.x0, c.x1, c.y0, c.y1), 0);
    Output o(out);
    EXPECT_EQ(std::vector<int>({o.first_col(), o.last_col(), o.first_row(), o.last_row()}),
              std::vector<int>({c.fc, c.lc, c.fr, c.lr}));
    for (std::int32_t r = c.fr; r <= c.lr; ++r)
      for (std::int32_t col = c.fc; col <= c.lc; ++col)
        ASSERT_EQ(o.At(col, r), t.a.At(col, r) ? t.a.At(col, r) : t.b.At(col, r)) << col - kCol << " " << r - kRow;
  }
}

TEST_F(StripMerge, ChosenChannelsPerName) {
  Input a, b;
  a.values.resize(2), b.values.resize(2);
  a.Fill(kCol, kRow, 10, 8, 10, 1).Fill(kCol, kRow, 10, 8, 20, 2);
  b.Fill(kCol, kRow, 10, 8, 30, 1).Fill(kCol, kRow, 10, 8, 40, 2);
  b.Fill(kCol + 9, kRow + 7, 1, 1, 33, 1);
  // The hole is in the first input's second channel only; its first channel still holds 10 there.
  a.Fill(kCol + 9, kRow + 7, 1, 1, 0, 2);
  const std::vector<std::string> in = {Write(a, "a.ZRB_QIF"), Write(b, "b.ZRB_QIF")};
  // One channel number per name, counted from 1: the second channel of a and the first of b. The
  // corner cell is then a's 20, and the cell at 9, 7 falls through a's hole to b's 33.
  const int channels[] = {2, 1};
  ASSERT_EQ(Merge(in, Path("o.ZRB_QIF"), 0, channels), 0);
  Output o(Path("o.ZRB_QIF"));
  EXPECT_EQ(o.At(kCol, kRow), 20);
  EXPECT_EQ(o.At(kCol + 9, kRow + 7), 33);
  ASSERT_EQ(Merge(in, Path("o.ZRB_QIF"), 0), 0);  // automatic: the first channel of both
  EXPECT_EQ(Output(Path("o.ZRB_QIF")).At(kCol, kRow), 10);
}

// A refused merge: the inputs it makes, the output, the window, the box.
struct Refused {
  std::vector<std::string> names;
  std::string out;
  // Four zeros, meaning no window, unless a setup gives its own limits.
  double window[4] = {0, 0, 0, 0};
};

TEST_F(StripMerge, ProgressBarRunsFromZeroInStepsOfTen) {
  msgtest::Recorder rec;
  HWND bar = msgtest::CreateRecordingWindow(rec, "progress");
  ASSERT_NE(bar, nullptr);
  Three t;
  auto n = Names({Write(t.a, "a.ZRB_QIF"), Write(t.b, "b.ZRB_QIF")});
  // Called directly because the Merge helper passes no window for the progress bar.
  ASSERT_EQ(mergekif2(bar, reinterpret_cast<const Name*>(n.data()), 2, File("o.ZRB_QIF").c_str(), nullptr, 0, 0, 0,
                      0, 0),
            0);
  std::vector<WPARAM> positions;
  int ranges = 0;
  for (const auto& m : rec.log()) {
    // On a Windows progress bar WM_USER + 1 sets the range and WM_USER + 2 the position. The range
    // must come once and before the first position, hence the check that positions is still empty.
    if (m.message == WM_USER + 1) {
      ++ranges;
      EXPECT_EQ(m.lParam, MAKELPARAM(0, 100));
      EXPECT_TRUE(positions.empty());
    }
    if (m.message == WM_USER + 2) positions.push_back(m.wParam);
  }
  EXPECT_EQ(ranges, 1);
  ASSERT_GT(positions.size(), 4u);
  EXPECT_EQ(positions.front(), 0u);
  // The bar goes back to 0 at the end, so the last position is not 100.
  EXPECT_EQ(positions.back(), 0u);
  EXPECT_NE(std::find(positions.begin(), positions.end(), 50u), positions.end());
  for (WPARAM p : positions) EXPECT_TRUE(p % 10 == 0 && p <= 100) << p;
}

// One refused merge: the suffix of its test name, the files and arguments it needs, and the text
// of the box it must show. The setup is a function because the table is built before any test has
// a folder to write in.
struct Refusal {
  const char* name;
  std::function<Refused(StripMerge&)> setup;
  const char* box;
};

// In the first row none of the 201 names was ever written, so the box about the count shows that
// the count is checked before an input is opened.
const Refusal kRefusals[] = {
    {"TooManyNames", [](StripMerge& t) { return Refused{std::vector<std::string>(201, t.File("x.ZRB_QIF")), t.File("o.ZRB_QIF")}; },
     "Two many input files has been selected : < 200"},
    {"OneName", [](StripMerge& t) { return Refused{{t.Write(Input(), "a.ZRB_QIF")}, t.File("o.ZRB_QIF")}; },
     "At leats 2 input file must be selected"},
    {"MissingInput",
     [](StripMerge& t) { return Refused{{t.File("gone.ZRB_QIF"), t.Write(Input(), "a.ZRB_QIF")}, t.File("o.ZRB_QIF")}; },
     "Unable to open input file"},
    {"TruncatedInput",
     [](StripMerge& t) {
       Bytes b = MakeInput(Input());
       // The file is there and opens but ends too early, so the box is about reading, where the
       // missing file above gives the one about opening.
       b.resize(2000);
       kiftest::WriteFile(t.File("cut.ZRB_QIF"), b);
       return Refused{{t.File("cut.ZRB_QIF"), t.Write(Input(), "a.ZRB_QIF")}, t.File("o.ZRB_QIF")};
     },
     "Unable to read file"},
    {"OtherCellSize",
     [](StripMerge& t) {
       Input fine;
       fine.cell = 0.25;
       return Refused{{t.Write(fine, "f.ZRB_QIF"), t.Write(Input(), "a.ZRB_QIF")}, t.File("o.ZRB_QIF")};
     },
     "Image file resolution does not match"},
    {"OutputIsAnInput",
     [](StripMerge& t) {
       const std::string a = t.Write(Input().Fill(kCol, kRow, 2, 2, 9), "a.ZRB_QIF");
       // The same file as the first input under another spelling. Comparing the names as text
       // would miss it, and the merge would overwrite its own input.
       return Refused{{a, t.Write(Input(), "b.ZRB_QIF")}, t.Dir() + "/./a.ZRB_QIF"};
     },
     "Unable to create file"},
    {"OutputTracksAreAnInputs",
     [](StripMerge& t) {
       MakeTrackSet(t.Dir(), "a", 2);
       // The output's name differs from every input's, but its track set would be a_track.ZRB_VOB,
       // which belongs to the first input.
       return Refused{{t.Write(Input(), "a.ZRB_QIF"), t.Write(Input(), "b.ZRB_QIF")}, t.File("a.other")};
     },
     "Unable to create file"},
    {"WindowBeyondTheGrid",
     [](StripMerge& t) {
       // None of the four values is 0, since a 0 would turn the window off and the merge would not
       // be refused for it.
       return Refused{{t.Write(Input(), "a.ZRB_QIF"), t.Write(Input(), "b.ZRB_QIF")}, t.File("o.ZRB_QIF"),
                      {-3e7, 1000, 5000, 6000}};
     },
     "Error in image file parameter : invalid geographical limit"},
    // Input track sets are merged one by one into the output's: a later
    // one that cannot be merged is refused before the output is made.
    {"TrackSetsOfOtherProjections",
     [](StripMerge& t) {
       MakeTrackSet(t.Dir(), "a", 1, 231);
       MakeTrackSet(t.Dir(), "b", 1, 232);
       return Refused{{t.Write(Input(), "a.ZRB_QIF"), t.Write(Input(), "b.ZRB_QIF")}, t.File("o.ZRB_QIF")};
     },
     "Unable to merge the VOB file associated to the mosaic"},
    {"TrackSetRecordBroken",
     [](StripMerge& t) {
       MakeTrackSet(t.Dir(), "a", 2);
       BreakSecondTrackObject(t.Dir(), "a");
       MakeTrackSet(t.Dir(), "b", 1);
       return Refused{{t.Write(Input(), "a.ZRB_QIF"), t.Write(Input(), "b.ZRB_QIF")}, t.File("o.ZRB_QIF")};
     },
     "Unable to merge the VOB file associated to the mosaic"},
    // An object of a type no set holds: readable, but not copied.
    {"TrackSetObjectOfNoKnownType",
     [](StripMerge& t) {
       MakeTrackSet(t.Dir(), "a", 2);
       const std::string path = t.File("a_track.ZRB_VOB");
       Bytes b = kiftest::ReadFile(path);
       // The number at byte 68 is the position of the first object, and the one 4 bytes into that
       // object is the distance to the second, whose type lies 12 bytes in. With a first object at
       // 100 and a distance of 40, the 9 goes to byte 152. The distances stay as they were, so the
       // set can still be walked.
       const auto first = static_cast<std::size_t>(b.get<std::int32_t>(68));
       b.i32(first + static_cast<std::size_t>(b.get<std::int32_t>(first + 4)) + 12, 9);
       kiftest::WriteFile(path, b);
       MakeTrackSet(t.Dir(), "b", 1);
       return Refused{{t.Write(Input(), "a.ZRB_QIF"), t.Write(Input(), "b.ZRB_QIF")}, t.File("o.ZRB_QIF")};
     },
     "Unable to merge the VOB file associated to the mosaic"},
    // A tiled input whose rows over the output cannot be read: refused
    // before the output is made, after the inputs merged before it were.
    {"TiledInputWithoutTiles",
     [](StripMerge& t) {
       const Input in;
       kiftest::WriteFile(t.File("n.ZRB_QIF"), CutTiles(in, TileRecordBytes(in)));
       // The broken file comes first because the first name is merged last: the good input has
       // already been merged when the reading fails.
       return Refused{{t.File("n.ZRB_QIF"), t.Write(Input().Fill(kCol, kRow, 2, 2, 9), "a.ZRB_QIF")},
                      t.File("o.ZRB_QIF")};
     },
     "Unable to read file"},
    {"TileRecordCutShort",
     [](StripMerge& t) {
       // Only the last 3 bytes are cut, so the tile's earlier rows are still there and the failure
       // comes at its end.
       kiftest::WriteFile(t.File("c.ZRB_QIF"), CutTiles(Input().Fill(kCol, kRow, 10, 8, 4), 3));
       return Refused{{t.File("c.ZRB_QIF"), t.Write(Input(), "a.ZRB_QIF")}, t.File("o.ZRB_QIF")};
     },
     "Unable to read file"},
};

class MergeRefusals : public StripMerge, public ::testing::WithParamInterface<Refusal> {};

TEST_P(MergeRefusals, OneBoxAndEveryFileAsItWas) {
  // The output of an earlier merge and its track set: a refused merge
  // leaves them as they were, as it leaves its inputs.
  kiftest::WriteFile(File("o.ZRB_QIF"), MakeInput(Input().Fill(kCol, kRow, 3, 3, 5)));
  MakeTrackSet(Dir(), "o", 4);
  // The setup writes its files into the folder, so it must run before the snapshot; otherwise its
  // own files would count as changes made by the merge.
  const Refused r = GetParam().setup(*this);
  const auto before = krv_testing::SnapshotFolder(Dir());
  EXPECT_EQ(Merge(r.names, r.out, 0, nullptr, r.window[0], r.window[1], r.window[2], r.window[3]), -1);
  const auto calls = boxes_.calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().text, GetParam().box);
  EXPECT_EQ(calls.back().caption, "Merge Functions");
  EXPECT_EQ(ChangedFiles(before, krv_testing::SnapshotFolder(Dir())), std::vector<std::string>{});
}

// The names become part of the test names, so each must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Merges, MergeRefusals, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

class Difference : public StripMerge {};

TEST_F(Difference, ModesOverTheOverlap) {
  Input first, second;
  // The second mosaic is shifted right by 4 and down by 2, leaving columns 4..9 and rows 2..7 in
  // common; the output must cover just these.
  second.first_col = kCol + 4, second.last_col = kCol + 13, second.first_row = kRow + 2, second.last_row = kRow + 9;
  // The 0 makes a cell where the first mosaic has no data and the second has 50; it must come out
  // as 0, not as a difference of 50.
  first.Fill(kCol, kRow, 10, 8, 50).Fill(kCol + 5, kRow + 3, 1, 1, 0);
  second.Fill(second.first_col, second.first_row, 10, 8, 50)
      .Fill(kCol + 6, kRow + 3, 1, 1, 60)   // brighter
      .Fill(kCol + 7, kRow + 3, 1, 1, 45)   // dimmer
      .Fill(kCol + 8, kRow + 4, 1, 1, 0);   // no data
  const std::string f = Write(first, "f.ZRB_QIF"), s = Write(second, "s.ZRB_QIF");
  struct Case {
    int mode;
    std::uint16_t brighter, dimmer;
  };
  // A changed cell holds one more than the difference: 60 against 50 gives 11, 45 against 50 gives
  // 6. Mode 5 keeps only cells where the second mosaic is brighter, while modes 4 and 0 keep both
  // directions.
  for (const Case& c : {Case{5, 11, 0}, Case{4, 11, 6}, Case{0, 11, 6}}) {
    SCOPED_TRACE(c.mode);
    const std::string out = File("d.ZRB_QIF");
    ASSERT_EQ(diffkif(nullptr, f.c_str(), s.c_str(), out.c_str(), 0, 0, 0, 0, c.mode), 0);
    Output o(out);
    EXPECT_EQ(std::vector<int>({o.first_col(), o.last_col(), o.first_row(), o.last_row()}),
              std::vector<int>({kCol + 4, kCol + 9, kRow + 2, kRow + 7}));
    for (std::int32_t r = o.first_row(); r <= o.last_row(); ++r) {
      for (std::int32_t col = o.first_col(); col <= o.last_col(); ++col) {
        // Equal cells and cells where either mosaic has no data are expected to be 0.
        std::uint16_t want = 0;
        if (col == kCol + 6 && r == kRow + 3) want = c.brighter;
        if (col == kCol + 7 && r == kRow + 3) want = c.dimmer;
        ASSERT_EQ(o.At(col, r), want) << col - kCol << " " << r - kRow;
      }
    }
  }
  EXPECT_TRUE(boxes_.calls().empty());
}

TEST_F(Difference, Refusals) {
  Input a, touching, surface;
  a.Fill(kCol, kRow, 10, 8, 50);
  // Starts in the column right after a's last one, so the two are neighbours without a common
  // cell.
  touching.first_col = kCol + 10, touching.last_col = kCol + 19;
  touching.Fill(touching.first_col, kRow, 10, 8, 50);
  surface.kind = kSurface;
  const std::string pa = Write(a, "a.ZRB_QIF"), pt = Write(touching, "t.ZRB_QIF"), ps = Write(surface, "s.ZRB_QIF");
  const std::string out = File("d.ZRB_QIF");
  struct Case {
    std::string first, second, out, box, caption;
  };
  const Case cases[] = {
      {pa, pt, out, "Image files do not overlapp", "Merge Functions"},
      {ps, pa, out, "Input file is not a Sidescan mosaic image file", "Computing File difference"},
      {pa, ps, out, "Image files are not of the same type (one is a DTM an the other one is a mosaic for instance)",
       "Merge Functions"},
      {pa, File("none.ZRB_QIF"), out, "Unable to open input file", "Computing File difference"},
      {pa, pa, pa, "Unable to create file", "Computing File difference"},
      // Its rows overlap and are read up to the common data; its last row
      // cannot be: refused before the output is made.
      {Put("cut.ZRB_QIF", CutTiles(a, 3)), pa, out, "Unable to read file", "Merge Functions"},
  };
  // The output of an earlier difference: a refusal leaves it as it was.
  kiftest::WriteFile(out, MakeInput(Input().Fill(kCol, kRow, 3, 3, 5)));
  // Taken after the case table, which writes the cut file while it is built, and after the earlier
  // output. It serves all the cases, since none of them may change the folder.
  const auto before = krv_testing::SnapshotFolder(Dir());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    // The recorder is not cleared between cases, so the count before the call shows that each
    // refusal adds exactly one box.
    const std::size_t seen = boxes_.calls().size();
    EXPECT_EQ(diffkif(nullptr, c.first.c_str(), c.second.c_str(), c.out.c_str(), 0, 0, 0, 0, 5), -1);
    ASSERT_EQ(boxes_.calls().size(), seen + 1);
    EXPECT_EQ(boxes_.calls().back().text, c.box);
    EXPECT_EQ(boxes_.calls().back().caption, c.caption);
    EXPECT_EQ(ChangedFiles(before, krv_testing::SnapshotFolder(Dir())), std::vector<std::string>{});
  }
}

}  // namespace
