// Files whose headers declare far more than they hold, against the readers
// that size memory, outputs, loops or writes by a header: every such file
// is refused at once, with the code (and message) the operation gives a
// bad file, or, where a real image may declare as much (a tiled file's
// extent, the largest limits), dealt with at once without anything sized
// by the declaration; in well under a second and 64 MB, and every file in
// the folder stays as it was. Each operation runs in a child process that reports its
// result, its time and the growth of its peak memory; a child that runs
// past the time limit is killed and counts as a failure.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gis/raster/kif_access.h"
#include "gis/raster/kif_copy.h"
#include "gis/raster/kif_file.h"
#include "gis/raster/kif_mask.h"
#include "gis/raster/kif_slope.h"
#include "gis/vector/dbase_table.h"
#include "gis/vector/vec_dim.h"
#include "gis/vector/tests/vec_bytes.h"
#include "kifutil/kif_merge.h"
#include "kifutil/tests/merge_files.h"
#include "platform/base/msgbox.h"
#include "testing/temp_folder.h"

namespace {

using namespace mergetest;

// What a child reports of one run.
struct ChildRun {
  bool finished = false;  // false: killed at the time limit, or it died
  int code = 0;
  double seconds = 0;
  long grown_kb = 0;      // peak resident memory above the start
  char box[256] = {};     // the last message box's text
};

// Runs `op` in a child process, killing it after `limit_s` seconds.
ChildRun RunBounded(const std::function<int()>& op, int limit_s) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    ChildRun r;
    plat::ScopedRecordingPresenter boxes;
    const kiftest::PeakGrowth peak;
    const auto t0 = std::chrono::steady_clock::now();
    r.code = op();
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.grown_kb = peak.kb();
    const auto calls = boxes.calls();
    if (!calls.empty()) std::snprintf(r.box, sizeof r.box, "%s", calls.back().text.c_str());
    r.finished = true;
    [[maybe_unused]] const ssize_t n = ::write(fds[1], &r, sizeof r);
    ::_exit(0);
  }
  ::close(fds[1]);
  ChildRun r;
  pollfd p{fds[0], POLLIN, 0};
  if (pid > 0 && ::poll(&p, 1, limit_s * 1000) == 1 && ::read(fds[0], &r, sizeof r) == sizeof r) {
    ::waitpid(pid, nullptr, 0);
  } else if (pid > 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    r = ChildRun{};
  }
  ::close(fds[0]);
  return r;
}


using Names = std::vector<std::array<char, 260>>;
Names Of(const std::vector<std::string>& paths) {
  Names n(paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) std::snprintf(n[i].data(), 260, "%s", paths[i].c_str());
  return n;
}
const char (*Ptr(const Names& n))[260] { return reinterpret_cast<const char(*)[260]>(n.data()); }

// A merge input (a 1 m mosaic on the world grid) cut after its first
// channel header: 3328 bytes, no data area, whatever its header declares.
Bytes HeaderOnlyInput(std::size_t field, std::int32_t value) {
  Bytes b = MakeInput(Input());
  b.i32(field, value);
  b.resize(3328);
  return b;
}

class HostileInputs : public kiftest::TempDir {
 public:
  std::string File(const std::string& name) const { return Path(name); }
  const std::string& Dir() const { return dir_; }
};

// Slope angles of channel 1 into channel 2 of one two-channel tiled file
// without tiles, over its whole extent, through a small work buffer.
std::function<int()> SlopeInPlace(HostileInputs& t, std::int32_t first_row, std::int32_t last_row,
                                  std::int32_t last_col) {
  kiftest::Head h;
  h.n_channels = 2, h.line_bytes = 0;
  Bytes image = kiftest::MakeFile(h);
  image.i32(32, 0);
  image.i32(36, last_col);
  image.i32(40, first_row);
  image.i32(44, last_row);
  for (int ch = 1; ch <= 2; ++ch) kiftest::PutChan(image, ch, kiftest::Chan{.valid_min = 0, .valid_max = 255});
  kiftest::WriteFile(t.File("hostile"), image);
  return [path = t.File("hostile")] {
    std::vector<double> work(64);
    return KIF_Slope(path.c_str(), path.c_str(), work.data(), static_cast<int>(work.size() * sizeof(double)), 1, 2,
                     nullptr);
  };
}

struct Hostile {
  const char* operation;
  const char* declares;     // what the hostile file's header declares
  std::int64_t length;      // the bytes it holds
  int code;                 // the operation's code for a bad file
  const char* box;          // its message ("" for none)
  // Writes the hostile file (named "hostile") and what the operation needs
  // besides; returns the operation to run.
  std::function<std::function<int()>(HostileInputs&)> setup;
};

const Hostile kHostile[] = {
    {"mergekif2", "16,777,216 rows of 10 columns", 3328, -1, "Unable to read file",
     [](HostileInputs& t) -> std::function<int()> {
       kiftest::WriteFile(t.File("hostile"), HeaderOnlyInput(44, kRow + 16777215));
       kiftest::WriteFile(t.File("a.ZRB_QIF"), MakeInput(Input()));
       const std::string out = t.File("out.ZRB_QIF");
       return [names = Of({t.File("hostile"), t.File("a.ZRB_QIF")}), out] {
         return mergekif2(nullptr, Ptr(names), 2, out.c_str(), nullptr, 0, 0, 0, 0, 0);
       };
     }},
    // A tiled file declares no data area, but an output sized by its extent
    // must still be one that a KIF file can hold.
    {"mergekif2_tiled", "16,777,216 rows of 10 columns, no tile", 16384, -1,
     "Error in image file parameter : invalid geographical limit",
     [](HostileInputs& t) -> std::function<int()> {
       Input tiled;
       tiled.tiled = true;
       Bytes b = MakeInput(tiled);
       b.i32(44, kRow + 16777215);
       b.resize(16384);
       kiftest::WriteFile(t.File("hostile"), b);
       kiftest::WriteFile(t.File("a.ZRB_QIF"), MakeInput(Input()));
       const std::string out = t.File("out.ZRB_QIF");
       return [names = Of({t.File("hostile"), t.File("a.ZRB_QIF")}), out] {
         return mergekif2(nullptr, Ptr(names), 2, out.c_str(), nullptr, 0, 0, 0, 0, 0);
       };
     }},
    {"MergeNewKif", "973,000,000 columns of 1 m", 3328, -1, "Unable to read file",
     [](HostileInputs& t) -> std::function<int()> {
       kiftest::WriteFile(t.File("hostile"), HeaderOnlyInput(36, kCol + 972999999));
       const std::string out = t.File("out.ZRB_QIF");
       return [names = Of({t.File("hostile")}), out] {
         return MergeNewKif(nullptr, Ptr(names), 1, out.c_str(), nullptr, 0, 0, 0, 0, 0);
       };
     }},
    {"KIF_VOB_MASK", "50,000,000 channels of 4 rows", 3328, -22, "",
     [](HostileInputs& t) -> std::function<int()> {
       kiftest::Head h;
       h.first_col = 1, h.last_col = 10, h.first_row = 1, h.last_row = 4;
       h.origin_x = 0, h.origin_y = 10, h.cell_x = 1, h.cell_y = 1;
       Bytes image = kiftest::MakeFile(h);
       kiftest::PutChan(image, 1, kiftest::Chan{.valid_min = 0, .valid_max = 255});
       image.i32(48, 50000000);
       image.resize(3328);
       kiftest::WriteFile(t.File("hostile"), image);
       // An area over the whole image, and the list naming it.
       vectest::TestSet set;
       const std::int32_t v = vectest::AppendVertex(set.vtx, {{-1, -1}, {11, -1}, {11, 11}, {-1, 11}, {-1, -1}});
       vectest::AppendObject(set.vob, vectest::Obj(3).S(v, 5).Box(-1, 11, -1, 11));
       const VEC_NAME names = set.Write(t.Dir(), "set");
       Bytes list;
       list.i32(0, 1);
       list.i32(4, 1);
       kiftest::WriteFile(t.File("list.bin"), list);
       std::array<char, 512> paths{};
       std::snprintf(paths.data(), 256, "%s", names.objectPath);
       std::snprintf(paths.data() + 256, 256, "%s", names.vertexPath);
       return [image = t.File("hostile"), list = t.File("list.bin"), paths] {
         std::vector<int> work(1024);
         return KIF_VOB_MASK(image.c_str(), 1, paths.data(), list.c_str(), work.data(), 4096);
       };
     }},
    {"KIF_Copy", "973,000,000 columns in 10-byte lines", 16384, -22, "",
     [](HostileInputs& t) -> std::function<int()> {
       // The source lies one cell beside the destination's grid, so that it
       // is read through a view of the destination's grid.
       kiftest::Head h;
       h.first_col = 1, h.last_col = 973000000, h.line_bytes = 10, h.origin_x = 1;
       Bytes source = kiftest::MakeFile(h);
       kiftest::PutChan(source, 1, kiftest::Chan{.valid_min = 0, .valid_max = 255});
       source.resize(16384);
       kiftest::WriteFile(t.File("hostile"), source);
       Bytes target = kiftest::MakeFile(kiftest::Head());
       kiftest::PutChan(target, 1, kiftest::Chan{.valid_min = 0, .valid_max = 255});
       kiftest::WriteFile(t.File("target.kif"), target);
       return [dst = t.File("target.kif"), src = t.File("hostile")] { return KIF_Copy(dst.c_str(), 1, src.c_str(), 1, 0); };
     }},
    {"VO_LIMIT", "an object record of 1,680,000,000 bytes", 3300, -32, "",
     [](HostileInputs& t) -> std::function<int()> {
       vectest::TestSet set;
       const std::int32_t v = vectest::AppendVertex(set.vtx, {{0, 0}, {10, 10}});
       const std::int32_t o = vectest::AppendObject(set.vob, vectest::Obj(2).S(v, 2).Box(0, 10, 0, 10));
       set.vob.i32(static_cast<std::size_t>(o) + 4, 1680000000);
       set.vob.i32(76, o + 1680000000);  // the header's end agrees with the record
       const VEC_NAME names = set.Write(t.Dir(), "set");
       std::filesystem::rename(names.objectPath, t.File("hostile"));
       VEC_NAME hostile = names;
       std::snprintf(hostile.objectPath, sizeof hostile.objectPath, "%s", t.File("hostile").c_str());
       return [hostile] {
         VEC_HEAD head;
         std::vector<double> work(512);
         return VO_LIMIT(&hostile, &head, work.data(), static_cast<unsigned>(work.size() * sizeof(double)));
       };
     }},
    // A dBASE table may only be appended to where its records end.
    {"DB_ADD", "2,114,125,826 records of 2 bytes after a 4,620-byte header", 92, -62, "",
     [](HostileInputs& t) -> std::function<int()> {
       Bytes table(92);
       table.u8(0, 3);
       table.i32(4, 2114125826);
       table.i16(8, 4620);
       table.i16(10, 2);
       table.text(32, "NAME");
       table.u8(32 + 11, 'C');
       table.u8(32 + 16, 1);
       table.u8(64, 0x0D);
       kiftest::WriteFile(t.File("hostile"), table);
       return [path = t.File("hostile")] {
         const int fd = DBF_OPEN(path.c_str(), 1);
         if (fd < 0) return fd;
         const int rc = DB_ADD(fd, "  ");
         DBF_CLOSE(fd);
         return rc;
       };
     }},
    // Tiled files whose rows run backwards over about a billion columns:
    // slope angles in place would walk tens of millions of column stripes.
    {"KIF_Slope_rows_261_to_9", "rows 261 to 9, 970,000,001 columns, tiled", 29696, -22, "",
     [](HostileInputs& t) { return SlopeInPlace(t, 261, 9, 970000000); }},
    {"KIF_Slope_rows_512_to_0", "rows 512 to 0, 1,100,000,001 columns, tiled", 29696, -22, "",
     [](HostileInputs& t) { return SlopeInPlace(t, 512, 0, 1100000000); }},
    {"KIF_Slope_rows_773_to_minus_9", "rows 773 to -9, 1,500,000,001 columns, tiled", 29696, -22, "",
     [](HostileInputs& t) { return SlopeInPlace(t, 773, -9, 1500000000); }},
    // Both inputs of a difference are one tiled file without tiles whose
    // extent no strip output can take.
    {"diffkif", "973,000,000 columns of 2-byte samples over 8 rows, tiled, no tile", 3328, -1,
     "Error in image file parameter : invalid geographical limit",
     [](HostileInputs& t) -> std::function<int()> {
       Input tiled;
       tiled.tiled = true;
       tiled.data_type = 3;
       Bytes b = MakeInput(tiled);
       b.i32(36, kCol + 972999999);
       b.resize(3328);
       kiftest::WriteFile(t.File("hostile"), b);
       return [in = t.File("hostile"), out = t.File("out.ZRB_QIF")] {
         return diffkif(nullptr, in.c_str(), in.c_str(), out.c_str(), 0, 0, 0, 0, 0);
       };
     }},
    // The strip cursors step past a window that ends at the largest row.
    {"GetStrip", "rows and columns up to 2,147,483,647", 3072 + 13312 + 8, 4, "",
     [](HostileInputs& t) -> std::function<int()> {
       constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
       kiftest::Head h;
       h.first_col = kMax - 3, h.last_col = kMax, h.first_row = kMax - 1, h.last_row = kMax;
       Bytes image = kiftest::MakeFile(h);
       kiftest::PutChan(image, 1, kiftest::Chan{.valid_min = 0, .valid_max = 255});
       kiftest::WriteFile(t.File("hostile"), image);
       // The strips read before the cursor reports the window's end, or the
       // code that stopped it.
       return [path = t.File("hostile")] {
         C_KIF k;
         if (const int rc = k.Open(path.c_str(), 1, 0, nullptr); rc != 0) return rc;
         char buf[3];
         int strips = 0;
         for (int guard = 0; guard < 8; ++guard) {
           const int n = k.GetStrip(buf, 3);
           if (n <= 0) return n < 0 ? n : strips;
           ++strips;
         }
         return -1000;
       };
     }},
    // Filling a tiled file writes nothing, whatever number of rows it declares.
    {"KIF_SET", "4,294,967,296 rows, tiled", 16384, 0, "",
     [](HostileInputs& t) -> std::function<int()> {
       kiftest::Head h;
       h.line_bytes = 0;
       Bytes image = kiftest::MakeFile(h);
       image.i32(40, std::numeric_limits<std::int32_t>::min());
       image.i32(44, std::numeric_limits<std::int32_t>::max());
       kiftest::PutChan(image, 1, kiftest::Chan{.valid_min = 0, .valid_max = 255});
       kiftest::WriteFile(t.File("hostile"), image);
       return [path = t.File("hostile")] {
         std::vector<char> work(64);
         return KIF_SET(path.c_str(), 1, 7, work.data(), static_cast<int>(work.size()));
       };
     }},
};

class HostileCases : public HostileInputs, public ::testing::WithParamInterface<Hostile> {};

TEST_P(HostileCases, RefusedAtOnceAndNothingChanges) {
  const Hostile& c = GetParam();
  const std::function<int()> op = c.setup(*this);
  ASSERT_EQ(vectest::FileSize(Path("hostile")), c.length) << "the fixture holds what the table says";
  const auto before = krv_testing::SnapshotFolder(dir_, 1u << 20);
  const ChildRun r = RunBounded(op, 10);
  ASSERT_TRUE(r.finished) << c.operation << " ran past 10 s";
  EXPECT_EQ(r.code, c.code);
  EXPECT_STREQ(r.box, c.box);
  EXPECT_LT(r.seconds, 1.0);
  EXPECT_LT(r.grown_kb, 64 * 1024) << "peak memory grew by " << r.grown_kb << " kB";
  EXPECT_EQ(krv_testing::SnapshotFolder(dir_, 1u << 20), before) << "no file is made, grown or changed";
  std::printf("[ measured ] %s: %.3f s, peak memory +%ld kB\n", c.operation, r.seconds, r.grown_kb);
}

INSTANTIATE_TEST_SUITE_P(Table, HostileCases, ::testing::ValuesIn(kHostile),
                         [](const auto& info) { return std::string(info.param.operation); });

}  // namespace
