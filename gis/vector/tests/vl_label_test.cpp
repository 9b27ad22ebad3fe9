// Label records: appending byte for byte, deleting, the label editor, and
// the walks over corrupt files.
#include "gis/vector/vl_label.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gis/core/escape.h"
#include "gis/vector/tests/vec_bytes.h"

namespace {

using namespace vectest;

// A caller's 128-byte head at literal offsets.
struct HeadBuffer {
  // Aligned to 8 because head() hands the array out as a VL_HEAD, whose doubles lie at multiples
  // of 8.
  alignas(8) unsigned char bytes[128] = {};
  HeadBuffer() {
    // The fill makes untouched bytes recognisable: 0xEE at 49 must reach the file, while the
    // fields at 0, 4 and 120 must not arrive with this value.
    std::memset(bytes, 0xEE, sizeof bytes);  // back, record, text are the writer's
    Put<std::int32_t>(8, 3);                 // flags
    // The name field is cleared first, so the 7 letters copied without a NUL are still terminated.
    std::memset(bytes + 12, 0, 32);
    std::memcpy(bytes + 12, "Courier", 7);
    Put<std::int16_t>(44, 700);
    bytes[46] = 1;
    bytes[47] = 0;
    bytes[48] = 0x31;
    Put<std::int32_t>(52, 0x00112233);
    Put<float>(56, 45.0f);
    Put<float>(60, -5.0f);
    Put<double>(64, 12.5);
    Put<double>(72, 1000.0);
    Put<double>(80, 2000.0);
    Put<double>(88, 0.0);
    Put<double>(96, 0.0);
    Put<double>(104, 0.0);
    Put<double>(112, 0.0);
  }
  template <typename T>
  void Put(std::size_t at, T v) {
    // Copies the bytes instead of writing through a cast pointer, which would break the aliasing
    // rules. Callers name T because it fixes how many bytes are written.
    std::memcpy(bytes + at, &v, sizeof v);
  }
  template <typename T>
  T Get(std::size_t at) const {
    T v;
    std::memcpy(&v, bytes + at, sizeof v);
    return v;
  }
  const VL_HEAD* head() const { return reinterpret_cast<const VL_HEAD*>(bytes); }
  VL_HEAD* head() { return reinterpret_cast<VL_HEAD*>(bytes); }
};

class VlLabelTest : public VecDir {
 protected:
  void SetUp() override {
    // The base goes first, since Path needs the folder it prepares.
    VecDir::SetUp();
    WriteFile(Vlb(), EmptyFile(kLabels, 5));
  }
  std::string Vlb() const { return Path("s.ZRB_VLB"); }
  // A label file with the given texts.
  void MakeLabels(std::initializer_list<std::string> texts) {
    // Replaces the whole file. Each record takes 123 bytes plus its text, and the colour is set to
    // the text's length so that a head can be matched to its label.
    Bytes b = EmptyFile(kLabels, 5);
    for (const std::string& t : texts) AppendLabel(b, t, static_cast<std::int32_t>(t.size()));
    WriteFile(Vlb(), b);
  }
};

TEST_F(VlLabelTest, AppendedLabelHasTheExactBytes) {
  HeadBuffer h;
  int ref[2] = {};
  // The two trailing blanks are dropped, leaving 122 bytes of head, 4 letters and a NUL: 127. The
  // result is the label's number, while ref receives offset and length.
  ASSERT_EQ(VL_ADD(ref, Vlb().c_str(), h.head(), "abcd  ", 6), 1);
  EXPECT_EQ(ref[0], 640);
  EXPECT_EQ(ref[1], 127);
  int ref2[2] = {};
  ASSERT_EQ(VL_ADD(ref2, Vlb().c_str(), h.head(), "hello", 5), 2);
  // Records are packed without padding, so the second starts at the odd offset 767 and its fields
  // are not aligned.
  EXPECT_EQ(ref2[0], 767);
  EXPECT_EQ(ref2[1], 128);

  const Bytes b = ReadFile(Vlb());
  ASSERT_EQ(b.size(), 640u + 127u + 128u);
  // The back link is the length of the record before, and so 0 for the first label.
  EXPECT_EQ(b.get<std::int32_t>(640), 0);
  EXPECT_EQ(b.get<std::int32_t>(644), 127);
  EXPECT_EQ(b.get<std::int32_t>(648), 3);
  EXPECT_EQ(b.textAt(652, 32), "Courier");
  EXPECT_EQ(b.get<std::int16_t>(684), 700);
  EXPECT_EQ(b.get<std::uint8_t>(686), 1);
  EXPECT_EQ(b.get<std::uint8_t>(688), 0x31);
  EXPECT_EQ(b.get<std::uint8_t>(689), 0xEE);  // caller's bytes kept
  EXPECT_EQ(b.get<std::int32_t>(692), 0x00112233);
  EXPECT_EQ(b.get<float>(696), 45.0f);
  EXPECT_EQ(b.get<float>(700), -5.0f);
  EXPECT_EQ(b.get<double>(704), 12.5);
  EXPECT_EQ(b.get<double>(712), 1000.0);
  EXPECT_EQ(b.get<double>(720), 2000.0);
  EXPECT_EQ(b.get<std::int16_t>(760), 4);
  EXPECT_EQ(b.textAt(762, 5), "abcd");
  EXPECT_EQ(b.get<std::uint8_t>(766), 0);
  EXPECT_EQ(b.get<std::int32_t>(767), 127);  // back link of the second
  EXPECT_EQ(b.get<std::int16_t>(887), 5);
  EXPECT_EQ(b.textAt(889, 6), "hello");
  // The file header follows each append: count at 64, offset of the last record at 72, end of the
  // records at 76.
  EXPECT_EQ(b.get<std::int32_t>(64), 2);
  EXPECT_EQ(b.get<std::int32_t>(72), 767);
  EXPECT_EQ(b.get<std::int32_t>(76), 895);
}

TEST_F(VlLabelTest, AppendedTextIsCutToItsStoredLength) {
  const std::string long300(300, 'x');
  struct Case {
    const char* what;
    std::string text;
    int len;
    int stored;
  };
  const Case cases[] = {
      {"trailing blanks", "abcd  ", 6, 4},
      {"trailing NULs", std::string("ab\0 \0", 5), 5, 2},
      {"longer than 256", long300, 300, 256},
      {"len shorter than the text", "abcdef", 3, 3},
      {"empty", "abc", 0, 0},
      {"negative len", "abc", -4, 0},
      {"all blank", "    ", 4, 0},
      {"inner blanks kept", "a  b", 4, 4},
  };
  HeadBuffer h;
  std::int32_t at = 640;
  int count = 0;
  // All rows append to one file, so `at` must advance by each record's length. An empty text still
  // takes 123 bytes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int ref[2];
    ASSERT_EQ(VL_ADD(ref, Vlb().c_str(), h.head(), c.text.data(), c.len), ++count);
    const Bytes b = ReadFile(Vlb());
    EXPECT_EQ(ref[0], at);
    EXPECT_EQ(ref[1], 123 + c.stored);
    EXPECT_EQ(b.get<std::int32_t>(static_cast<std::size_t>(at) + 4), 123 + c.stored);
    EXPECT_EQ(b.get<std::int16_t>(static_cast<std::size_t>(at) + 120), c.stored);
    // One byte more than the text is read, so a missing terminator would show up as an extra
    // character.
    EXPECT_EQ(b.textAt(static_cast<std::size_t>(at) + 122, static_cast<std::size_t>(c.stored) + 1), c.text.substr(0, static_cast<std::size_t>(c.stored)));
    at += 123 + c.stored;
    EXPECT_EQ(b.size(), static_cast<std::size_t>(at));
  }
}

TEST_F(VlLabelTest, AppendErrors) {
  HeadBuffer h;
  int ref[2];
  EXPECT_EQ(VL_ADD(ref, Path("missing").c_str(), h.head(), "a", 1), -51);
  WriteFile(Path("v"), EmptyFile(kVertices, 5));
  EXPECT_EQ(VL_ADD(ref, Path("v").c_str(), h.head(), "a", 1), -53);
  WriteFile(Path("short"), Bytes(20));
  EXPECT_EQ(VL_ADD(ref, Path("short").c_str(), h.head(), "a", 1), -52);
  // The file is a good one here, so the null head alone causes the refusal.
  EXPECT_EQ(VL_ADD(ref, Vlb().c_str(), nullptr, "a", 1), -6);
  EXPECT_EQ(VL_ADD_2(ref, -1, h.head(), "a", 1), -51);
  const int fd = ::open(Vlb().c_str(), O_RDWR);
  EXPECT_EQ(VL_ADD_2(ref, fd, h.head(), "on a descriptor", 15), 1);
  // The first call leaves the caller's descriptor open and usable; the caller closes it. The first
  // record took 123 + 15 = 138 bytes.
  EXPECT_EQ(VL_ADD_2(ref, fd, h.head(), "again", 5), 2);
  EXPECT_EQ(ref[0], 640 + 138);
  ::close(fd);
}

TEST_F(VlLabelTest, DeleteMarksTheLabel) {
  MakeLabels({"one", "two", "three"});
  const Bytes before = ReadFile(Vlb());
  // Labels are numbered from 1, so with three labels 0 and 4 lie just outside.
  for (int number : {0, -1, 4}) EXPECT_EQ(VL_DEL(Vlb().c_str(), number), -6) << number;
  EXPECT_EQ(ReadFile(Vlb()).data(), before.data());

  ASSERT_EQ(VL_DEL(Vlb().c_str(), 2), 0);
  Bytes after = ReadFile(Vlb());
  // The second record starts at 640 + 126 = 766. Deleting sets the text length at 120 to 0, and
  // the header's count does not go down.
  EXPECT_EQ(after.get<std::int16_t>(766 + 120), 0);
  after.i16(766 + 120, 3);
  EXPECT_EQ(after.data(), before.data());  // nothing else changed, the text stays

  VL_HEAD head;
  char text[257];
  std::memset(text, 'z', sizeof text);
  // Label 2 is already deleted but keeps its number, so this is still label 3. The text is handed
  // out before it is wiped, and the returned head already shows length 0.
  ASSERT_EQ(VL_DEL2(Vlb().c_str(), 3, &head, text), 0);
  EXPECT_STREQ(text, "three");
  EXPECT_EQ(head.text, 0);
  EXPECT_EQ(head.record, 128);
  EXPECT_EQ(head.colour, 5);
  const Bytes wiped = ReadFile(Vlb());
  const std::size_t third = 766 + 126;
  EXPECT_EQ(wiped.get<std::int16_t>(third + 120), 0);
  // Six bytes: the five letters and their NUL.
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(wiped.data()[third + 122 + i], 0) << i;
  EXPECT_EQ(VL_DEL2(Vlb().c_str(), 1, nullptr, nullptr), 0);
  EXPECT_EQ(VL_DEL(Path("missing").c_str(), 1), -51);
}

TEST_F(VlLabelTest, DeleteStopsWhenCancelled) {
  MakeLabels({"one"});
  // The cancel request is cleared again below, before anything else runs.
  GIS_Escape(1);
  EXPECT_EQ(VL_DEL(Vlb().c_str(), 1), -2);
  GIS_Escape(0);
  EXPECT_EQ(ReadFile(Vlb()).get<std::int16_t>(640 + 120), 3);
}

// Corrupt record chains are read errors, never endless or wild walks.
TEST_F(VlLabelTest, WalksRefuseCorruptChains) {
  struct Case {
    const char* what;
    std::size_t at;      // where to patch
    std::int32_t value;  // int32 put there
  };
  // The valid file has records at 640 and 766 of 126 bytes each and ends at 892. A length of 127
  // in the second would reach 893, and -126 in the first would lead back to 514.
  const Case cases[] = {
      {"record length 0", 640 + 4, 0},
      {"record shorter than a head", 640 + 4, 122},
      {"record beyond the end", 766 + 4, 127},
      {"negative record length", 640 + 4, -126},
      {"count beyond the records", 64, 3},
      {"first inside the header", 68, 100},
      {"end before last", 76, 700},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeLabels({"one", "two"});
    Bytes b = ReadFile(Vlb());
    b.i32(c.at, c.value);
    WriteFile(Vlb(), b);
    // Asks for label 2, or for label 3 in the row that patches the count at 64. Label 3 is then
    // within the claimed count, so the walk itself has to notice that the records run out.
    EXPECT_EQ(VL_DEL(Vlb().c_str(), 2 + (c.at == 64)), -52);
    EXPECT_EQ(ReadFile(Vlb()).data(), b.data());
    CLabel label;
    // Opening does not walk the records, so even a wrong first or end offset is met only when a
    // label is chosen.
    ASSERT_EQ(label.Open(Vlb().c_str(), 1), 0);
    EXPECT_EQ(label.SetCurrentLabel(2 + (c.at == 64)), -52);
    // A failed choice leaves no current label, which is reported before the null pointer matters.
    EXPECT_EQ(label.GetLabelHeader(nullptr), -8);
  }
  // A text length beyond its record cannot be read or wiped.
  MakeLabels({"one", "two"});
  Bytes b = ReadFile(Vlb());
  // 122 + 40 + 1 bytes do not fit a record of 126. The chain is still sound, so the label can be
  // chosen and only its text is refused.
  b.i16(640 + 120, 40);
  WriteFile(Vlb(), b);
  char text[257];
  EXPECT_EQ(VL_DEL2(Vlb().c_str(), 1, nullptr, text), -52);
  CLabel label;
  ASSERT_EQ(label.Open(Vlb().c_str(), 0), 0);
  ASSERT_EQ(label.SetCurrentLabel(1), 0);
  EXPECT_EQ(label.GetLabelText(text), -52);

  // Nor rewritten in place: the last label's 40 characters would run past
  // its record and the file's end.
  MakeLabels({"one", "two"});
  b = ReadFile(Vlb());
  b.i16(766 + 120, 40);
  WriteFile(Vlb(), b);
  ASSERT_EQ(label.Open(Vlb().c_str(), 1), 0);
  ASSERT_EQ(label.SetCurrentLabel(2), 0);
  // The new text has the claimed length of 40, which would select rewriting in place: 766 + 122 +
  // 41 = 929, beyond the end at 892.
  EXPECT_EQ(label.SetLabelText(std::string(40, 'x').c_str()), -52);
  EXPECT_EQ(ReadFile(Vlb()).data(), b.data());

  // Nor moved into a new record that cannot be appended: records already
  // reach the largest offset a record can start at, so the old label is
  // not marked deleted either. The file is sparse past its two labels.
  MakeLabels({"one", "two"});
  b = ReadFile(Vlb());
  const std::int32_t far = 0x7FFFFF80;
  b.i32(76, far);
  WriteFile(Vlb(), b);
  std::filesystem::resize_file(Vlb(), static_cast<std::uintmax_t>(far));
  ASSERT_EQ(label.Open(Vlb().c_str(), 1), 0);
  ASSERT_EQ(label.SetCurrentLabel(1), 0);
  // The new record would need 136 bytes, but only 127 are left between the end and the largest
  // 32-bit offset.
  EXPECT_EQ(label.SetLabelText("a longer text"), -52);
  label.Close();
  EXPECT_EQ(std::filesystem::file_size(Vlb()), static_cast<std::uintmax_t>(far));
  // Only the header and the two labels are read and compared, as the file is almost 2 GB long.
  std::vector<std::uint8_t> records(b.size());
  std::ifstream in(Vlb(), std::ios::binary);
  ASSERT_TRUE(in.read(reinterpret_cast<char*>(records.data()), static_cast<std::streamsize>(records.size())));
  EXPECT_EQ(records, b.data());
}

TEST_F(VlLabelTest, EditorReadsLabelsByNumber) {
  MakeLabels({"alpha", "be", "gamma"});
  CLabel label;
  EXPECT_EQ(label.Open(Path("missing").c_str(), 0), -51);
  ASSERT_EQ(label.Open(Vlb().c_str(), 0), 0);
  VEC_HEAD header;
  label.GetVLBHeader(&header);
  EXPECT_EQ(header.count, 3);

  char text[257];
  CString s;
  VL_HEAD head;
  // Until a label is chosen, reading and writing are refused alike.
  EXPECT_EQ(label.GetLabelHeader(&head), -8);
  EXPECT_EQ(label.GetLabelText(text), -8);
  EXPECT_EQ(label.SetLabelText("x"), -8);
  EXPECT_EQ(label.SetLabelHeader(&head), -8);

  ASSERT_EQ(label.SetCurrentLabel(2), 0);
  ASSERT_EQ(label.GetLabelHeader(&head), 0);
  EXPECT_EQ(head.record, 125);
  EXPECT_EQ(head.back, 128);
  EXPECT_EQ(head.colour, 2);
  // The test labels get x = 1000 plus their record's offset, here 640 + 128 = 768, which proves
  // that the head came from the right record.
  EXPECT_EQ(head.x, 1000.0 + 768);
  ASSERT_EQ(label.GetLabelText(s), 0);
  EXPECT_EQ(s, "be");
  ASSERT_EQ(label.SetCurrentLabel(3), 0);
  ASSERT_EQ(label.GetLabelText(text), 0);
  EXPECT_STREQ(text, "gamma");
  // Going from label 3 back to 1 shows that a choice does not depend on the current position.
  ASSERT_EQ(label.SetCurrentLabel(1), 0);
  ASSERT_EQ(label.GetLabelText(text), 0);
  EXPECT_STREQ(text, "alpha");

  EXPECT_EQ(label.SetCurrentLabel(4), -6);
  // A number out of range also drops the label chosen before.
  EXPECT_EQ(label.GetLabelHeader(&head), -8);
  EXPECT_EQ(label.SetCurrentLabel(0), -6);
  EXPECT_EQ(label.Close(), 0);
  EXPECT_EQ(label.SetCurrentLabel(1), -52);
}

TEST_F(VlLabelTest, EditorRewritesHeadsAndTexts) {
  MakeLabels({"alpha", "be"});
  CLabel label;
  ASSERT_EQ(label.Open(Vlb().c_str(), 1), 0);
  ASSERT_EQ(label.SetCurrentLabel(1), 0);

  // The head is replaced but for its record length and back link.
  HeadBuffer h;
  h.Put<std::int32_t>(0, 77);
  h.Put<std::int32_t>(4, 999);
  h.Put<std::int16_t>(120, 5);
  ASSERT_EQ(label.SetLabelHeader(h.head()), 0);
  Bytes b = ReadFile(Vlb());
  EXPECT_EQ(b.get<std::int32_t>(640), 0);
  EXPECT_EQ(b.get<std::int32_t>(644), 128);
  EXPECT_EQ(b.get<std::int32_t>(692), 0x00112233);
  EXPECT_EQ(b.textAt(652, 32), "Courier");
  EXPECT_EQ(b.get<std::int32_t>(768), 128);  // the next record is intact
  h.Put<std::int16_t>(120, 6);                // more text than the record holds
  EXPECT_EQ(label.SetLabelHeader(h.head()), -6);
  EXPECT_EQ(ReadFile(Vlb()).data(), b.data());

  // Same length: in place, same number.
  EXPECT_EQ(label.SetLabelText("ALPHA"), 1);
  b = ReadFile(Vlb());
  EXPECT_EQ(b.textAt(762, 6), "ALPHA");
  EXPECT_EQ(b.size(), 640u + 128 + 125);

  // Another length: the old record is deleted, the text appended.
  EXPECT_EQ(label.SetLabelText("a longer text"), 3);
  b = ReadFile(Vlb());
  EXPECT_EQ(b.get<std::int16_t>(640 + 120), 0);
  const std::size_t at = 640 + 128 + 125;
  // The back link is the length of the last record, "be", not that of the record being replaced.
  EXPECT_EQ(b.get<std::int32_t>(at), 125);
  EXPECT_EQ(b.get<std::int32_t>(at + 4), 136);
  // The rewritten head travels with the text into the new record.
  EXPECT_EQ(b.get<std::int32_t>(at + 52), 0x00112233);
  EXPECT_EQ(b.get<std::int16_t>(at + 120), 13);
  EXPECT_EQ(b.textAt(at + 122, 14), "a longer text");
  EXPECT_EQ(b.get<std::int32_t>(64), 3);
  EXPECT_EQ(b.get<std::int32_t>(72), static_cast<std::int32_t>(at));
  EXPECT_EQ(b.get<std::int32_t>(76), static_cast<std::int32_t>(at + 136));
  VEC_HEAD header;
  label.GetVLBHeader(&header);
  EXPECT_EQ(header.end, static_cast<std::int32_t>(at + 136));
  char text[257];
  // The editor now stands on the new record without another SetCurrentLabel.
  ASSERT_EQ(label.GetLabelText(text), 0);
  EXPECT_STREQ(text, "a longer text");

  // A text longer than the field is cut at 256 characters.
  const std::string long300(300, 'q');
  EXPECT_EQ(label.SetLabelText(long300.c_str()), 4);
  ASSERT_EQ(label.GetLabelText(text), 0);
  EXPECT_EQ(std::string(text), long300.substr(0, 256));
  b = ReadFile(Vlb());
  // 123 + 256 = 379. The replaced record stays in the file, so each change of length makes the
  // file grow.
  EXPECT_EQ(b.get<std::int32_t>(at + 136 + 4), 379);
  EXPECT_EQ(b.size(), at + 136 + 379);

  // A read-only editor reports the failed write.
  CLabel reader;
  ASSERT_EQ(reader.Open(Vlb().c_str(), 0), 0);
  ASSERT_EQ(reader.SetCurrentLabel(2), 0);
  // "xy" is as long as "be", so the refusal concerns a rewrite in place and not an append.
  EXPECT_EQ(reader.SetLabelText("xy"), -52);
}

}  // namespace
