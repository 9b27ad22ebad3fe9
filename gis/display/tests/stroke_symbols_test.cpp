// Stroke-symbol libraries: where each library is looked for, which files are
// refused (and tried again on the next call), the symbol look-up and the
// point-type count beside the host program.
#include <sys/stat.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "gis/display/stroke_symbols.h"
#include "gis/display/tests/symbol_library.h"

namespace {

using layertest::Symbol;
using layertest::SymbolLibrary;

// Gives each test its own lib folder, where PNT_SYM looks, and prog folder, which
// GetNumberOfPointTypes reads. Tests that expect no symbols at their start rely on the folder
// change giving a fresh start when they share a process.
class StrokeSymbols : public kiftest::TempDir {
 protected:
  void SetUp() override {
    kiftest::TempDir::SetUp();
    ::mkdir(Path("lib").c_str(), 0755);
    ::mkdir(Path("prog").c_str(), 0755);
    krv::display::SetSymbolFoldersForTesting(Path("lib").c_str(), Path("prog").c_str());
  }
  void TearDown() override {
    krv::display::SetSymbolFoldersForTesting(nullptr, nullptr);
    kiftest::TempDir::TearDown();
  }
  void WriteLibrary(const kiftest::Bytes& b) { kiftest::WriteFile(Path("lib/PointSym.ZRB"), b); }

  const std::vector<Symbol> symbols_ = {
      {{{0, 0}, {4, 0}}},
      {{{-3, -3}, {3, 3}}, {{-3, 3}, {3, -3}}},
      {{{1, 2}}, {}, {{0, 0}, {0, -5}, {5, -5}}},
  };
};

TEST_F(StrokeSymbols, PointLibraryIsRetriedUntilItLoadsThenKept) {
  EXPECT_EQ(PNT_SYM(1), nullptr);  // no file
  // The writer's default version is 1.0; this other one is refused, and the refusal must not be
  // remembered or the next write would go unseen.
  WriteLibrary(SymbolLibrary(symbols_, "1.1 "));
  EXPECT_EQ(PNT_SYM(1), nullptr);
  WriteLibrary(SymbolLibrary(symbols_));
  const char* last = PNT_SYM(3);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last[2], 3);              // stroke count
  EXPECT_EQ(last[3], 1);              // one point
  EXPECT_EQ(last[4], 1);
  EXPECT_EQ(last[5], 2);
  EXPECT_EQ(PNT_SYM(0), nullptr);
  EXPECT_EQ(PNT_SYM(4), nullptr);
  EXPECT_EQ(PNT_SYM(-1), nullptr);
  const char* second = PNT_SYM(2);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second[2], 2);
  // Plain char may be unsigned, where the stored -3 would read as 253.
  EXPECT_EQ(static_cast<signed char>(second[4]), -3);

  // Loaded once: a replaced file is taken up by the next process only.
  WriteLibrary(SymbolLibrary({symbols_[0]}));
  // The new file holds one symbol, so a reload would make number 3 null; the same pointer shows
  // the first load still in use.
  EXPECT_EQ(PNT_SYM(3), last);
}

TEST_F(StrokeSymbols, MalformedLibrariesAreRefused) {
  struct Case {
    const char* what;
    std::size_t offset;
    int width;  // 1, 2 or 4 bytes
    std::int32_t value;
  };
  const kiftest::Bytes good = SymbolLibrary(symbols_);
  // The offset table has two bytes per symbol number from 64 on, so 66 and 70 hold the positions
  // of symbols 1 and 3, here 72 and 93 in a file of 107 bytes.
  const std::size_t sym1 = good.get<std::uint16_t>(66);
  const std::size_t sym3 = good.get<std::uint16_t>(70);
  const Case cases[] = {
      {"banner", 5, 1, 'X'},
      {"system", 20, 1, 'X'},
      {"kind", 47, 1, 0},
      {"size beyond the file", 60, 4, static_cast<std::int32_t>(good.size()) + 1},
      {"size below the header", 60, 4, 63},
      {"offset past the end", 66, 2, static_cast<std::int32_t>(good.size()) - 2},
      {"count past the offsets", 54, 2, 3000},
      {"stroke count past the end", sym3 + 2, 1, 20},
      {"point count past the end", sym1 + 3, 1, 100},
  };
  for (const Case& c : cases) {
    kiftest::Bytes b = good;
    if (c.width == 1) b.u8(c.offset, static_cast<std::uint8_t>(c.value));
    if (c.width == 2) b.i16(c.offset, static_cast<std::int16_t>(c.value));
    if (c.width == 4) b.i32(c.offset, c.value);
    WriteLibrary(b);
    // Damage in symbol 3 must make symbol 1 null too, so the whole library is checked on loading.
    // A case that did load would be kept and make the later cases fail as well.
    EXPECT_EQ(PNT_SYM(1), nullptr) << c.what;
  }
  // A library with a size shorter than the file keeps only that much.
  kiftest::Bytes longer = good;
  longer.resize(good.size() + 100);
  WriteLibrary(longer);
  EXPECT_NE(PNT_SYM(3), nullptr);
}

TEST_F(StrokeSymbols, PointTypesComeFromTheLibraryBesideTheProgram) {
  EXPECT_EQ(GetNumberOfPointTypes(), -80);
  kiftest::Bytes beside_program = SymbolLibrary(std::vector<Symbol>(12, symbols_[0]));
  beside_program.text(0, "not checked     ");
  kiftest::WriteFile(Path("prog/PointSym.ZRB"), beside_program);
  WriteLibrary(SymbolLibrary(symbols_));
  // Twelve symbols in the program's file give 11, one less than its count, despite the overwritten
  // banner. PNT_SYM(12) is null below because the look-up uses the three-symbol file in lib.
  EXPECT_EQ(GetNumberOfPointTypes(), 11);
  EXPECT_NE(PNT_SYM(3), nullptr);
  EXPECT_EQ(PNT_SYM(12), nullptr);

  kiftest::Bytes shorter = beside_program;
  // One byte short of the 64-byte header; the earlier 11 must not be returned again.
  shorter.resize(63);
  kiftest::WriteFile(Path("prog/PointSym.ZRB"), shorter);
  EXPECT_EQ(GetNumberOfPointTypes(), -80);
}

}  // namespace
