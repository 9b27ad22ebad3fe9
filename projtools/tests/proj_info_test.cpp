// Projection descriptions: both exports against the expected lines of
// tools/projtools_descriptions.txt (written by tools/projtools_oracle.py with
// Python's own formatting), the slot limits and garbage records.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/messages/window.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "projtools/proj_info.h"

// The test program's Qt application comes from the platform's UI test
// support (ui_test_support.cpp), built into it.

namespace {

// A 512-byte record written at literal offsets.
using RecordBytes = std::vector<unsigned char>;

// Writes a 4-byte integer for 'i', an 8-byte double for 'd' and the bare characters for other
// kinds, in the machine's own byte order. The caller keeps offset plus size within the record.
void PutField(RecordBytes& rec, int offset, char kind, const std::string& value) {
  if (kind == 'i') {
    const auto v = static_cast<std::int32_t>(std::strtol(value.c_str(), nullptr, 10));
    std::memcpy(&rec[offset], &v, 4);
  } else if (kind == 'd') {
    const double v = std::strtod(value.c_str(), nullptr);
    std::memcpy(&rec[offset], &v, 8);
  } else {
    // No terminator is copied; in a zero-filled record the following zeros end the text.
    std::memcpy(&rec[offset], value.data(), value.size());
  }
}

// An unformed line expects an empty value slot, a fail line an empty label slot.
struct ExpectedLine {
  std::string kind;  // line, unformed, fail
  std::string label;
  std::string value;
};

// The record starts as zeros, so a case lists just the fields that differ from zero.
struct Case {
  std::string name;
  int mode = 0;
  RecordBytes rec = RecordBytes(512, 0);
  int result = 0;
  std::vector<ExpectedLine> lines;
};

// Reads one keyword and its argument per line. A case line opens a new entry and the other
// keywords fill the latest one, so it has to come first. Unknown words are skipped, and a file
// that can't be opened gives an empty list.
std::vector<Case> LoadCases() {
  std::ifstream in(KRV_SOURCE_DIR "/tools/projtools_descriptions.txt", std::ios::binary);
  std::vector<Case> cases;
  std::string line;
  while (std::getline(in, line)) {
    const auto space = line.find(' ');
    const std::string word = line.substr(0, space);
    // Without a space, npos + 1 would wrap to 0 and substr would return the whole line, hence the
    // explicit empty string.
    const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    if (word == "case") {
      cases.emplace_back().name = rest;
    } else if (word == "mode") {
      cases.back().mode = std::atoi(rest.c_str());
    } else if (word == "field") {
      std::istringstream f(rest);
      int offset = 0;
      char kind = 0;
      f >> offset >> kind;
      // Drops the one space after the kind, so further leading spaces stay in the value. "80 i 1"
      // gives offset 80, kind i and value "1".
      f.get();
      std::string value;
      std::getline(f, value);
      PutField(cases.back().rec, offset, kind, value);
    } else if (word == "result") {
      cases.back().result = std::atoi(rest.c_str());
    } else if (word == "line" || word == "unformed" || word == "fail") {
      // Splits at the first bar; later ones belong to the value. With no bar, label and value both
      // receive the whole text.
      const auto bar = rest.find('|');
      cases.back().lines.push_back({word, rest.substr(0, bar), rest.substr(bar + 1)});
    }
  }
  return cases;
}

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = LoadCases();
  return cases;
}

// A view, not a copy: the pointer is good only while the vector lives and keeps its storage.
const GEO_REC* AsRecord(const RecordBytes& bytes) { return reinterpret_cast<const GEO_REC*>(bytes.data()); }

constexpr int kSlots = 16;
constexpr int kLabelStride = 32;
constexpr int kValueStride = 48;

// Both areas are filled with 0x7f, so a slot still starting with that byte was not written. Label
// 3 starts at byte 96, value 3 at byte 144.
struct SlotArrays {
  std::vector<char> labels = std::vector<char>(kSlots * kLabelStride, '\x7f');
  std::vector<char> values = std::vector<char>(kSlots * kValueStride, '\x7f');
  int Run(const RecordBytes& rec, int mode) {
    return Proj_Info_Text(labels.data(), kLabelStride, 0, values.data(), kValueStride, 0, mode, AsRecord(rec));
  }
  std::string label(int i) const { return Text(labels, i * kLabelStride, kLabelStride); }
  std::string value(int i) const { return Text(values, i * kValueStride, kValueStride); }
  static std::string Text(const std::vector<char>& area, int at, int size) {
    // The search stays inside the slot; building the string first could read on into the next slot
    // or past the area.
    const void* nul = std::memchr(&area[at], '\0', size);
    return nul ? std::string(&area[at]) : "<no terminator>";
  }
};

TEST(ProjInfoText, MatchesTheReferenceDescriptions) {
  // Keeps a missing or truncated reference file from passing as an empty loop.
  ASSERT_GT(Cases().size(), 300u);
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    SlotArrays out;
    EXPECT_EQ(out.Run(c.rec, c.mode), c.result);
    int i = 0;
    for (const ExpectedLine& e : c.lines) {
      const std::string label = e.kind == "fail" ? "" : e.label;
      const std::string value = e.kind == "unformed" ? "" : e.value;
      EXPECT_EQ(out.label(i), label) << "line " << i;
      EXPECT_EQ(out.value(i), value) << "line " << i;
      ++i;
    }
    // i is now the number of expected lines, so this looks at the first slot after them. A case
    // may therefore hold at most 15 lines.
    EXPECT_EQ(out.labels[i * kLabelStride], '\x7f') << "a line too many";
  }
}

// A hidden dialog with one list box, as a host program has it.
class ListBoxDialog {
 public:
  static constexpr int kList = 1201;
  ListBoxDialog() {
    plat::DialogTemplate t;
    t.caption = "Projection";
    t.cx = 300;
    t.cy = 200;
    t.items = {{WC_LISTBOX, "", kList, WS_VISIBLE | WS_BORDER | LBS_USETABSTOPS, 5, 5, 290, 190}};
    // This call creates a modeless dialog and returns at once, so the tests need no message loop
    // and the destructor destroys the window.
    dialog_ = CreateDialogIndirectParam(nullptr, &t, nullptr, &Proc, 0);
  }
  ~ListBoxDialog() { DestroyWindow(dialog_); }
  HWND hwnd() const { return dialog_; }
  std::vector<std::string> Items() const {
    std::vector<std::string> items;
    const auto count = SendDlgItemMessage(dialog_, kList, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      const auto length = SendDlgItemMessage(dialog_, kList, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
      // LB_GETTEXTLEN leaves out the terminator that LB_GETTEXT writes, so one more byte is
      // reserved and cut off afterwards.
      std::string text(static_cast<std::size_t>(length) + 1, '\0');
      SendDlgItemMessage(dialog_, kList, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
      text.resize(static_cast<std::size_t>(length));
      items.push_back(text);
    }
    return items;
  }
  void Clear() const { SendDlgItemMessage(dialog_, kList, LB_RESETCONTENT, 0, 0); }

 private:
  static INT_PTR Proc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }
  HWND dialog_ = nullptr;
};

TEST(ProjInfo, AddsLabelAndValueOfEveryReferenceLineToTheListBox) {
  ListBoxDialog dialog;
  ASSERT_NE(dialog.hwnd(), nullptr);
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    dialog.Clear();
    std::vector<std::string> expected;
    // A formed line becomes one item, label and value joined; a failure becomes two, a single
    // space and the message. Unformed lines add nothing.
    for (const ExpectedLine& e : c.lines) {
      if (e.kind == "line") expected.push_back(e.label + e.value);
      if (e.kind == "fail") expected.insert(expected.end(), {" ", e.value});
    }
    // The list box export returns 0 on success, not the line count, and -6 for any negative
    // result.
    EXPECT_EQ(Proj_Info(dialog.hwnd(), ListBoxDialog::kList, c.mode, AsRecord(c.rec)), c.result < 0 ? -6 : 0);
    EXPECT_EQ(dialog.Items(), expected);
  }
}

TEST(ProjInfo, KeepsWhatTheListHeldAndNullRecordIsRefused) {
  ListBoxDialog dialog;
  SendDlgItemMessage(dialog.hwnd(), ListBoxDialog::kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("before"));
  RecordBytes rec(512, 0);
  PutField(rec, 80, 'i', "1");
  PutField(rec, 248, 'i', "0");
  EXPECT_EQ(Proj_Info(dialog.hwnd(), ListBoxDialog::kList, 0, AsRecord(rec)), 0);
  const auto items = dialog.Items();
  // The earlier item plus three lines; the refused call below must leave this count unchanged.
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0], "before");
  EXPECT_EQ(items[1], "Projection : \tNot Projected (Longitude,Latitude)");
  EXPECT_EQ(Proj_Info(dialog.hwnd(), ListBoxDialog::kList, 0, nullptr), -6);
  EXPECT_EQ(dialog.Items().size(), 4u);
}

// One pointer is null in each call while the others are valid, so each check is exercised
// separately.
TEST(ProjInfoText, NullArgumentsWriteNothing) {
  RecordBytes rec(512, 0);
  PutField(rec, 80, 'i', "1");
  SlotArrays out;
  EXPECT_EQ(Proj_Info_Text(nullptr, 32, 0, out.values.data(), 48, 0, 1, AsRecord(rec)), -6);
  EXPECT_EQ(Proj_Info_Text(out.labels.data(), 32, 0, nullptr, 48, 0, 1, AsRecord(rec)), -6);
  EXPECT_EQ(Proj_Info_Text(out.labels.data(), 32, 0, out.values.data(), 48, 0, 1, nullptr), -6);
  EXPECT_EQ(out.labels[0], '\x7f');
  EXPECT_EQ(out.values[0], '\x7f');
}

// The reference pieces of a geographic WGS 84 record, written out.
TEST(ProjInfoText, GeographicWgs84HasEightLines) {
  RecordBytes rec(512, 0);
  PutField(rec, 80, 'i', "1");
  PutField(rec, 248, 'i', "47");
  SlotArrays out;
  ASSERT_EQ(out.Run(rec, 1), 8);
  EXPECT_EQ(out.value(1), "WGS Datum (1984)");
  EXPECT_EQ(out.value(2), "6378137 meters");
  EXPECT_EQ(out.value(3), "6356752.3 meters");
  EXPECT_EQ(out.label(4), "Flattening:\t");
  EXPECT_EQ(out.value(4), "298.26 ");
  EXPECT_EQ(out.value(7), "0.00 meters");
}

// Seconds are rounded to the three decimals they are shown with, and a
// rounding that reaches 60.000 is carried into the minutes and on into the
// degrees: an angle never reads 60 seconds or 60 minutes.
TEST(ProjInfoText, RoundedSecondsCarryIntoMinutesAndDegrees) {
  // 59.9996 seconds round to 60.000, so 5 minutes become 6, and 59 minutes carry on to 11 degrees.
  // 59.9994 rounds to 59.999 and carries nothing. The sign shows only as E or W.
  const struct {
    double degrees;
    const char* shown;
  } cases[] = {
      {10 + 5 / 60.0 + 59.9996 / 3600, " 10\xB0  6' 0.000\" E"},
      {10 + 59 / 60.0 + 59.9996 / 3600, " 11\xB0  0' 0.000\" E"},
      {-(179 + 59 / 60.0 + 59.9996 / 3600), "180\xB0  0' 0.000\" W"},
      {10 + 5 / 60.0 + 59.9994 / 3600, " 10\xB0  5' 59.999\" E"},
  };
  for (const auto& c : cases) {
    RecordBytes rec(512, 0);
    PutField(rec, 80, 'i', "2");
    PutField(rec, 92, 'i', "500");  // Cassini on the sphere: the X axis origin is the fourth line
    // Copied as a binary double because six-decimal text would be too coarse: 0.000001 degrees is
    // 0.0036 seconds, more than the 0.0004 that decides the rounding.
    std::memcpy(&rec[104], &c.degrees, 8);
    SlotArrays out;
    ASSERT_EQ(out.Run(rec, 1), 5);
    EXPECT_EQ(out.value(3), c.shown) << c.degrees;
  }
}

// Random records: every result is a count or -6, every text ends within its
// slot, and nothing outside the 16 slots is written.
TEST(ProjInfoText, GarbageRecordsGiveBoundedTexts) {
  // The fixed seed makes a failing round repeatable.
  std::mt19937 random(49);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> family(-2, 55);
  for (int round = 0; round < 3000; ++round) {
    RecordBytes rec(512);
    for (auto& b : rec) b = static_cast<unsigned char>(byte(random));
    // Keep the type and the codes in reach of the interesting paths.
    PutField(rec, 80, 'i', std::to_string(1 + round % 2));
    // Family 5 in a round with remainder 2 gives 502; negative families give negative codes.
    PutField(rec, 92, 'i', std::to_string(family(random) * 100 + round % 3));
    // Every fourth round keeps its random bytes here; the others get a multiple of 7 from 0 to 63.
    if (round % 4 != 0) PutField(rec, 248, 'i', std::to_string((round * 7) % 70));
    SlotArrays out;
    const int result = out.Run(rec, round % 3);
    ASSERT_TRUE(result == -6 || (result >= 3 && result <= 15)) << result;
    // A failure gives no count, so the loop then runs to the first untouched slot.
    const int written = result > 0 ? result : kSlots - 1;
    for (int i = 0; i < written && out.labels[i * kLabelStride] != '\x7f'; ++i) {
      ASSERT_NE(out.label(i), "<no terminator>");
      ASSERT_NE(out.value(i), "<no terminator>");
    }
    // At most 15 lines are allowed, so the last slot must keep its fill.
    ASSERT_EQ(out.labels[(kSlots - 1) * kLabelStride], '\x7f');
  }
}

}  // namespace
