// Vector sets for the tool tests: a fixture holding a set, a host window on
// a view of two map units per pixel and a recording presenter; readers of
// the object, vertex and label records the tools write, at literal offsets;
// link databases made with SQLite's own command-line tool.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gis/core/err_code.h"
#include "gis/display/stroke_symbols.h"
#include "gis/display/tests/symbol_library.h"
#include "gis/display/tests/tool_host.h"
#include "gis/vector/tests/run_command.h"
#include "gis/vector/tests/vec_bytes.h"
#include "platform/base/msgbox.h"
#include "platform/gdi/colour.h"
#include "platform/gdi/window_dc.h"

namespace tooltest {

using vectest::Bytes;
using vectest::P;

// An object record as the file holds it, with its strings' points.
struct StoredObject {
  std::int32_t id, type, style, attribute;
  double xmin, xmax, ymin, ymax, area, length;
  std::vector<std::vector<P>> strings;
};

inline std::vector<P> VertexPoints(const Bytes& vtx, std::int32_t offset, std::int32_t points) {
  std::vector<P> out;
  const auto at = static_cast<std::size_t>(offset);
  for (std::int32_t i = 0; i < points; ++i)
    out.push_back({vtx.get<double>(at + 48 + 16 * static_cast<std::size_t>(i)),
                   vtx.get<double>(at + 56 + 16 * static_cast<std::size_t>(i))});
  return out;
}

// The live objects of the set, in file order.
inline std::vector<StoredObject> Objects(const VEC_NAME& names) {
  const Bytes vob = vectest::ReadFile(names.objectPath);
  const Bytes vtx = vectest::ReadFile(names.vertexPath);
  std::vector<StoredObject> out;
  std::size_t at = static_cast<std::size_t>(vob.get<std::int32_t>(68));
  for (std::int32_t n = vob.get<std::int32_t>(64); n > 0; --n) {
    StoredObject o{vob.get<std::int32_t>(at + 8),  vob.get<std::int32_t>(at + 12), vob.get<std::int32_t>(at + 16),
                   vob.get<std::int32_t>(at + 20), vob.get<double>(at + 32),       vob.get<double>(at + 40),
                   vob.get<double>(at + 48),       vob.get<double>(at + 56),       vob.get<double>(at + 64),
                   vob.get<double>(at + 72),       {}};
    for (std::int32_t s = 0; s < vob.get<std::int32_t>(at + 80); ++s) {
      const std::size_t ref = at + 84 + 8 * static_cast<std::size_t>(s);
      o.strings.push_back(VertexPoints(vtx, vob.get<std::int32_t>(ref), vob.get<std::int32_t>(ref + 4) / 16));
    }
    if (o.type > 0) out.push_back(o);
    at += static_cast<std::size_t>(vob.get<std::int32_t>(at + 4));
  }
  return out;
}

// A label record as the file holds it.
struct StoredLabel {
  std::int32_t flags;
  std::string font;
  std::int16_t weight;
  std::uint8_t style, charset, pitch;
  std::int32_t colour;
  float angle, slant;
  double height, x, y, x2, y2, cx, cy;
  std::string text;
};

inline std::vector<StoredLabel> Labels(const std::string& path) {
  const Bytes vlb = vectest::ReadFile(path);
  std::vector<StoredLabel> out;
  std::size_t at = static_cast<std::size_t>(vlb.get<std::int32_t>(68));
  for (std::int32_t n = vlb.get<std::int32_t>(64); n > 0; --n) {
    const auto len = static_cast<std::size_t>(vlb.get<std::int16_t>(at + 120));
    out.push_back(StoredLabel{vlb.get<std::int32_t>(at + 8),
                              vlb.textAt(at + 12, 32),
                              vlb.get<std::int16_t>(at + 44), vlb.get<std::uint8_t>(at + 46),
                              vlb.get<std::uint8_t>(at + 47), vlb.get<std::uint8_t>(at + 48),
                              vlb.get<std::int32_t>(at + 52), vlb.get<float>(at + 56), vlb.get<float>(at + 60),
                              vlb.get<double>(at + 64), vlb.get<double>(at + 72), vlb.get<double>(at + 80),
                              vlb.get<double>(at + 88), vlb.get<double>(at + 96), vlb.get<double>(at + 104),
                              vlb.get<double>(at + 112),
                              vlb.textAt(at + 122, len)});
    at += static_cast<std::size_t>(vlb.get<std::int32_t>(at + 4));
  }
  return out;
}

// Runs SQL on a database file with the sqlite3 tool; its output. The test
// needs the tool: KRV_NEED_TOOL("sqlite3", "sqlite3").
inline std::string Sql(const std::string& database, const std::string& sql) {
  return vectest::RunCommand("sqlite3 '" + database + "' \"" + sql + "\" 2>&1");
}

// A set in a test folder shown in a host window of 201 x 101 pixels: pixel
// (i, j) is map (1000 + 2 i, 5000 - 2 j).
class ToolSetTest : public vectest::VecDir {
 protected:
  void SetUp() override {
    vectest::VecDir::SetUp();
    host_.View(1000.0, 5000.0, 2.0);
    // Point symbols 1 to 3: crosses of growing size.
    std::vector<layertest::Symbol> symbols;
    for (int k = 2; k <= 6; k += 2) symbols.push_back({{{-k, 0}, {k, 0}}, {{0, -k}, {0, k}}});
    vectest::WriteFile(dir_ + "/PointSym.ZRB", layertest::SymbolLibrary(symbols));
    krv::display::SetSymbolFoldersForTesting(dir_.c_str(), dir_.c_str());
  }
  void TearDown() override {
    krv::display::SetSymbolFoldersForTesting(nullptr, nullptr);
    vectest::VecDir::TearDown();
  }
  // Writes the set; with a database, the names block names it and its table.
  VEC_NAME Write(const std::string& database = "", const std::string& table = "ZRB_VOB") {
    for (Bytes* b : {&set_.vob, &set_.vtx, &set_.vlb}) {
      b->f64(96, 1000);
      b->f64(104, 1400);
      b->f64(112, 4800);
      b->f64(120, 5000);
    }
    if (!database.empty()) {
      set_.vob.text(640, Path(database));
      set_.vob.text(896, table);
    }
    names_ = set_.Write(dir_);
    return names_;
  }
  static P Map(int px, int py) { return {1000.0 + 2 * px, 5000.0 - 2 * py}; }
  // The texts of the boxes shown, as "caption|text".
  std::vector<std::string> Boxes() const {
    std::vector<std::string> out;
    for (const plat::MessageBoxCall& c : boxes_.calls()) out.push_back(c.caption + "|" + c.text);
    return out;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const plat::MessageBoxCall& c : boxes_.calls()) out.push_back(c.text);
    return out;
  }
  // What Error_Msg shows for the code and file.
  static std::string ErrorBox(int code, const std::string& file) {
    char text[320] = {};
    Error_String(code, text);
    return file.empty() ? std::string(text) : file + "\n\n" + text;
  }
  // The three files' bytes, to compare before and after.
  std::vector<std::vector<std::uint8_t>> Files() const {
    return {vectest::ReadFile(names_.objectPath).data(), vectest::ReadFile(names_.vertexPath).data(),
            vectest::ReadFile(names_.labelPath).data()};
  }

  plat::ScopedRecordingPresenter boxes_;
  ToolHost host_{201, 101, Gesture::Click};
  vectest::TestSet set_;
  VEC_NAME names_{};
};

inline constexpr std::int32_t kEditColour = 0x00FF00;

// A set with objects and labels placed by pixel, written test-side.
class EditSetTest : public ToolSetTest {
 protected:
  // A one-string object over the points (pixel positions), its extent set.
  void AddObject(int type, const std::vector<std::pair<int, int>>& pixels) {
    std::vector<P> pts;
    for (auto [x, y] : pixels) pts.push_back(M(x, y));
    vectest::Obj o{type};
    o.strings = {{vectest::AppendVertex(set_.vtx, pts), static_cast<std::int32_t>(pts.size())}};
    o.attribute = kEditColour;
    o.style = 1;
    o.xmin = o.ymin = 1e300;
    o.xmax = o.ymax = -1e300;
    for (const P& p : pts) {
      o.xmin = std::min(o.xmin, p.x), o.xmax = std::max(o.xmax, p.x);
      o.ymin = std::min(o.ymin, p.y), o.ymax = std::max(o.ymax, p.y);
    }
    o.area = type == 3 ? 1600 : 0;
    vectest::AppendObject(set_.vob, o);
  }
  void AddLabel(const std::string& text, int px, int py) {
    const std::size_t at = vectest::AppendLabel(set_.vlb, text, kEditColour);
    set_.vlb.i32(at + 8, 0x8000 | 0x800);
    set_.vlb.f64(at + 64, 8);
    set_.vlb.f64(at + 72, M(px, py).x);
    set_.vlb.f64(at + 80, M(px, py).y);
  }
  static P M(int x, int y) { return ToolSetTest::Map(x, y); }
  COLORREF Screen(int x, int y) const {
    auto image = plat::WindowScreenImage(host_.hwnd(), true);
    std::lock_guard lock(image->mutex());
    return plat::PixelToColor(image->image().pixel(x, y));
  }
  static CDWordArray Clicks(std::initializer_list<int> values) {
    CDWordArray a;
    for (int v : values) a.Add(static_cast<DWORD>(v));
    return a;
  }
  std::string Caption() const { return boxes_.calls().empty() ? "" : boxes_.calls().back().caption; }
};

}  // namespace tooltest
