// KIF writers under injected write faults: a new file that cannot be
// written whole is reported and removed (an existing empty file it was
// written into is emptied again); a tile that cannot be appended whole is
// reported and leaves the chain as it was.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gis/raster/kif_access.h"
#include "gis/raster/kif_chain.h"
#include "gis/raster/kif_file.h"
#include "gis/raster/tests/kif_bytes.h"
#include "platform/base/file.h"

namespace {

using kiftest::Bytes;
using kiftest::Chan;
using kiftest::Head;

// The state the writer starts from. NewFile and IntoEmptyFile both go through KIF_NEW, the second
// with a zero-length file already at the path; AppendTile goes through C_KIF::UpdateTile on a file
// that holds one tile.
enum class Writer { NewFile, IntoEmptyFile, AppendTile };

struct KifFault {
  const char* name;
  Writer writer;
  // Counted from 1, starting where the ScopedIoFault is made.
  int nth;  // the write call that fails
  plat::IoFault fault;
};

class KifFaultTest : public kiftest::TempDir, public testing::WithParamInterface<KifFault> {
 protected:
  // The whole records of the file's chain (offset and size).
  std::vector<std::pair<std::int64_t, std::int32_t>> Chain(const std::string& path) {
    plat::File f(path, plat::OpenMode::Read);
    std::vector<std::pair<std::int64_t, std::int32_t>> out;
    // The start offset comes from a default Head, so the file under test must keep that layout, as
    // the tiled file below does by changing the limits and line_bytes alone.
    kif::TileChain chain(f.fd(), kiftest::DataOffset(Head{}), f.size());
    while (chain.Next()) out.emplace_back(chain.pos(), chain.head().size);
    // Next() returning false ends the loop, so a chain that broke off on an error has to be told
    // from one that ended.
    EXPECT_FALSE(chain.failed());
    return out;
  }
};

TEST_P(KifFaultTest, FailureIsReportedAndNothingHalfWrittenRemains) {
  const KifFault& c = GetParam();
  if (c.writer != Writer::AppendTile) {
    const std::string path = Path("new.kif");
    if (c.writer == Writer::IntoEmptyFile) kiftest::WriteFile(path, Bytes());
    KIF_HEAD t{};
    // 300 columns x 200 rows x 2 channels of one byte make 120000 data bytes behind the header
    // blocks; the cases with nth 3 rely on KIF_NEW making at least three write calls.
    t.first_col = 1, t.last_col = 300, t.first_row = 1, t.last_row = 200;
    t.n_channels = 2, t.data_type = 1, t.cell_x = 1, t.cell_y = 1;
    GEO_REC geo{};
    std::vector<char> comments(1024, 'c');
    plat::ScopedIoFault fault(plat::IoDirection::Write, c.nth, c.fault, ENOSPC);
    EXPECT_LT(KIF_NEW(path.c_str(), &t, &geo, comments.data()), 0);
    // A refusal before any write would also be negative and leave no file, so the case could pass
    // without testing the fault.
    ASSERT_TRUE(fault.fired()) << "the case must reach its fault";
    if (c.writer == Writer::NewFile) {
      EXPECT_FALSE(kiftest::Exists(path)) << "the half-written file is removed";
    } else {
      ASSERT_TRUE(kiftest::Exists(path)) << "the file that was there stays";
      EXPECT_EQ(kiftest::ReadFile(path).size(), 0u) << "and is empty again";
    }
    return;
  }

  Head h;
  h.first_col = 1, h.last_col = 20, h.first_row = 1, h.last_row = 10, h.line_bytes = 0;
  Bytes b = kiftest::MakeFile(h);
  kiftest::PutChan(b, 1, Chan{.valid_min = 1, .valid_max = 200});
  const std::string path = Path("tiled.kif");
  kiftest::WriteFile(path, b);
  C_KIF k;
  ASSERT_EQ(k.Open(path.c_str(), 1, 1, nullptr), 0);
  // 4 columns x 2 rows of one byte, matching the tile heads below.
  std::vector<char> data(8, 33);
  KIF_TILE_HEAD first{};
  first.first_col = 1, first.last_col = 4, first.first_row = 1, first.last_row = 2, first.line_bytes = 4;
  ASSERT_EQ(k.UpdateTile(&first, data.data(), 8, true), 0);
  const auto before = Chain(path);
  ASSERT_EQ(before.size(), 1u);

  KIF_TILE_HEAD second = first;
  second.first_col = 5, second.last_col = 8;
  {
    // The fault ends with this block; the chain walk and the second try below must run with normal
    // writes.
    plat::ScopedIoFault fault(plat::IoDirection::Write, c.nth, c.fault, ENOSPC);
    EXPECT_EQ(k.UpdateTile(&second, data.data(), 8, true), -22);
    ASSERT_TRUE(fault.fired()) << "the case must reach its fault";
  }
  EXPECT_EQ(Chain(path), before) << "no half-written record joins the chain";

  // The next append goes where the failed one would have gone.
  ASSERT_EQ(k.UpdateTile(&second, data.data(), 8, true), 0);
  const auto after = Chain(path);
  ASSERT_EQ(after.size(), 2u);
  // Position plus size is the first byte behind the first record, so what the failed append may
  // have written leaves no gap.
  EXPECT_EQ(after[1].first, before[0].first + before[0].second);
}

// The case names become test names, so each must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, KifFaultTest,
    testing::Values(KifFault{"new_file_header_fails", Writer::NewFile, 1, plat::IoFault::Fail},
                    KifFault{"new_file_header_half_written", Writer::NewFile, 1, plat::IoFault::ShortThenFail},
                    KifFault{"new_file_later_block_fails", Writer::NewFile, 3, plat::IoFault::Fail},
                    KifFault{"empty_file_header_half_written", Writer::IntoEmptyFile, 1, plat::IoFault::ShortThenFail},
                    KifFault{"empty_file_later_block_fails", Writer::IntoEmptyFile, 3, plat::IoFault::Fail},
                    KifFault{"tile_samples_fail", Writer::AppendTile, 1, plat::IoFault::Fail},
                    KifFault{"tile_samples_half_written", Writer::AppendTile, 1, plat::IoFault::ShortThenFail},
                    KifFault{"tile_header_fails", Writer::AppendTile, 2, plat::IoFault::Fail},
                    KifFault{"tile_header_half_written", Writer::AppendTile, 2, plat::IoFault::ShortThenFail}),
    [](const testing::TestParamInfo<KifFault>& info) { return std::string(info.param.name); });

}  // namespace
