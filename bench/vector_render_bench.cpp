// Vector sets drawn into a 1920 x 1080 image window: 100,000 line objects,
// 10,000 filled areas, and 10,000 against 20,000 numeric labels (the
// overlap test of numeric labels must keep the time of the second within 3
// times that of the first). KRV_BENCH_SMOKE=1 shrinks the sets a hundredfold.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "gis/display/area_fill.h"
#include "gis/display/image_window.h"
#include "gis/display/label_render.h"
#include "gis/display/vector_render.h"
#include "gis/vector/vec_file.h"
#include "gis/vector/vl_label.h"
#include "gis/vector/vo_writer.h"
#include "platform/gdi/gui_app.h"
#include "platform/messages/window.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

bool Smoke() { return std::getenv("KRV_BENCH_SMOKE") != nullptr; }
// Integer division: the smoke run turns 100,000 into 1,000 and 10,000 into 100, and a count below
// 100 would become 0.
int Scaled(int n) { return Smoke() ? n / 100 : n; }

// The folder is made on the first call and kept in a static, so the sets share it and main removes
// the same one. mkdtemp replaces the X's in place, which is why the template is a writable array
// and not a string literal.
std::string Folder() {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/vector_render_bench_XXXXXX";
    if (::mkdtemp(tmpl) == nullptr) throw std::runtime_error("no temporary folder");
    return std::string(tmpl);
  }();
  return dir;
}

// A set of `lines` line objects and `areas` square areas spread over the
// view (map units = pixels), and `labels` numeric labels.
VEC_NAME MakeSet(const std::string& title, int lines, int areas, int labels) {
  VEC_NAME names{};
  std::snprintf(names.objectPath, sizeof names.objectPath, "%s/%s.ZRB_VOB", Folder().c_str(), title.c_str());
  GEO_REC geo{};
  // Only objectPath is filled in before this call. The vertex and label paths below are read from
  // names after it, so the order has to stay.
  if (NEW_VEC(&names, &geo, 0, kWidth, 0, kHeight) != 0) throw std::runtime_error("cannot create the set");
  const int ofd = VOB_OPEN(names.objectPath, 1), vfd = VTX_OPEN(names.vertexPath, 1),
            lfd = VLB_OPEN(names.labelPath, 1);
  if (ofd < 0 || vfd < 0 || lfd < 0) throw std::runtime_error("cannot open the set");
  // A fixed seed gives the same coordinates on every run, so timings of different runs compare the
  // same drawing work.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> x(0, kWidth), y(0, kHeight), step(-40, 40);
  VEC_HEAD header;
  // The vertices go first because the index VV_ADD_2 returns is stored in the object's first
  // record. Each object takes two VO_ADD_2 records, then VOB_Update with the same points. The ||
  // chain stops at the first call that fails, and the exception ends the set.
  auto add = [&](int type, int style, int n, const double (*pts)[2]) {
    const int v = VV_ADD_2(vfd, n, pts);
    if (v < 0 || VO_ADD_2(ofd, 1, style, type, 0x00FF8040, v, n) < 0 ||
        VO_ADD_2(ofd, 4, style, type, 0x00FF8040, 0, 0) < 0 || VOB_Update(ofd, n, pts, &header) != 0)
      throw std::runtime_error("cannot write an object");
  };
  for (int i = 0; i < lines; ++i) {
    double pts[4][2];
    pts[0][0] = x(rng), pts[0][1] = y(rng);
    // Each point starts from the one before and moves up to 40 units per axis, so a line ends at
    // most 120 units per axis from its start. Nothing clamps it to the view, so some lines cross
    // the edge.
    for (int k = 1; k < 4; ++k) pts[k][0] = pts[k - 1][0] + step(rng), pts[k][1] = pts[k - 1][1] + step(rng);
    add(2, 1, 4, pts);
  }
  for (int i = 0; i < areas; ++i) {
    // Sides run from 5 to 45 units. The fifth point repeats the first and closes the ring, so five
    // vertices are stored for four corners.
    const double x0 = x(rng), y0 = y(rng), s = 5 + std::abs(step(rng));
    const double pts[5][2] = {{x0, y0}, {x0 + s, y0}, {x0 + s, y0 + s}, {x0, y0 + s}, {x0, y0}};
    add(3, 1 | 0x10000000 | (1 << 4), 5, pts);
  }
  // Labels spread over ten times the window's extent, drawn at one tenth:
  // small boxes, most of them drawn and tested against those before them.
  std::uniform_real_distribution<double> lx(0, 10.0 * kWidth), ly(0, 10.0 * kHeight);
  for (int i = 0; i < labels; ++i) {
    VL_HEAD head{};
    head.flags = 0x10000;
    std::snprintf(head.font, sizeof head.font, "Arial");
    head.fontWeight = 400;
    head.height = 60;
    head.x = lx(rng);
    head.y = ly(rng);
    int ref[2];
    // Texts run from 0.25 to 999.25 and then repeat: label 1234 reads "234.25".
    const std::string text = std::to_string(i % 1000) + ".25";
    if (VL_ADD_2(ref, lfd, &head, text.c_str(), static_cast<int>(text.size())) < 0)
      throw std::runtime_error("cannot write a label");
  }
  VOB_CLOSE(ofd);
  VTX_CLOSE(vfd);
  VLB_CLOSE(lfd);
  return names;
}

// A registered image window showing map units as pixels.
struct Window {
  Window() {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "VectorRenderBench";
    RegisterClass(&wc);
    hwnd = CreateWindow("VectorRenderBench", "", 0, 0, 0, kWidth, kHeight, nullptr, nullptr, nullptr, nullptr);
    if (Image_Create(hwnd, 24) != 0) throw std::runtime_error("no image window");
    Image_Win2(hwnd, 0, kWidth, 0, kHeight);
    ctx = Image_Get_Context(hwnd);
  }
  // The image goes first, since Image_Destroy still needs the window handle that DestroyWindow
  // ends.
  ~Window() {
    Image_Destroy(hwnd);
    DestroyWindow(hwnd);
  }
  HWND hwnd;
  IMAGE_CONTEXT* ctx;
};

// The window lives in main, so that it goes before the message layer's
// per-thread state.
Window* g_window = nullptr;
// Dereferenced without a check, so it may be called only while main has g_window set.
Window& TheWindow() { return *g_window; }

void BM_LineObjects(benchmark::State& state) {
  // Google Benchmark may call this function several times with growing iteration counts. The
  // static builds the set once, outside the timed loop, and the copy below exists because VOB_DISP
  // is given a non-const pointer.
  static const VEC_NAME names = MakeSet("lines", Scaled(100000), 0, 0);
  VEC_NAME n = names;
  std::vector<unsigned char> buf(64 * 1024);
  for (auto _ : state)
    if (VOB_DISP(TheWindow().ctx, &n, 0, 0, 0, 0, buf.data(), static_cast<unsigned>(buf.size())) != 0)
      state.SkipWithError("VOB_DISP failed");
}

void BM_AreaFills(benchmark::State& state) {
  static const VEC_NAME names = MakeSet("areas", 0, Scaled(10000), 0);
  VEC_NAME n = names;
  std::vector<unsigned char> buf(64 * 1024);
  for (auto _ : state)
    if (VOB_Fill(TheWindow().ctx, &n, -1, -1, buf.data(), static_cast<int>(buf.size())) != 0)
      state.SkipWithError("VOB_Fill failed");
}

void BM_NumericLabels(benchmark::State& state) {
  const int count = Scaled(static_cast<int>(state.range(0)));
  static std::map<int, VEC_NAME> sets;
  // Keyed by the scaled count, so each size is written once and later calls draw the same files.
  if (sets.count(count) == 0) sets[count] = MakeSet("labels" + std::to_string(count), 0, 0, count);
  const VEC_NAME& names = sets[count];
  // The view grows to 19,200 x 10,800 map units on the same pixels, which covers the whole spread
  // of the labels. The window is shared, so the normal view is put back after the loop; otherwise
  // a benchmark running later would draw at one tenth.
  Image_Win2(TheWindow().hwnd, 0, 10.0 * kWidth, 0, 10.0 * kHeight);
  for (auto _ : state)
    if (VLB_DISP(TheWindow().ctx, names.labelPath, 0) != 0) state.SkipWithError("VLB_DISP failed");
  Image_Win2(TheWindow().hwnd, 0, kWidth, 0, kHeight);
  state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_LineObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AreaFills)->Unit(benchmark::kMillisecond);
// Twice the labels take about twice the time if testing a label costs about the same however many
// came before, and about four times if it is compared with all of them. A limit of 3 lies between
// the two.
BENCHMARK(BM_NumericLabels)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  plat::OffscreenGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  // Leaves before the window or any set exists, so there is nothing to remove yet.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  {
    Window window;
    g_window = &window;
    benchmark::RunSpecifiedBenchmarks();
    // Cleared before the closing brace destroys the window, so the pointer never outlives it.
    g_window = nullptr;
  }
  benchmark::Shutdown();
  std::system(("rm -rf '" + Folder() + "'").c_str());
  return 0;
}
