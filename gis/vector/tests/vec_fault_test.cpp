// Vector sets under injected write faults: a set or label file whose
// creation fails is reported and leaves the folder as it was: no file
// behind that looks like a member of a set, and an empty object file that
// was there before still there and empty.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "gis/vector/tests/vec_bytes.h"
#include "gis/vector/vec_file.h"
#include "platform/base/file.h"
#include "testing/temp_folder.h"

namespace {

using namespace vectest;

enum class Writer { NewSet, NewSetOverEmptyObject, NewLabelFile };

struct VecFault {
  const char* name;
  Writer writer;
  int nth;  // the write call that fails
  plat::IoFault fault;
};

class VecFaultTest : public VecDir, public testing::WithParamInterface<VecFault> {};

TEST_P(VecFaultTest, FailedCreationIsReportedAndLeavesNothing) {
  const VecFault& c = GetParam();
  GEO_REC geo{};
  std::strcpy(geo.geo_proj_name, "Universal Transverse Mercator");
  geo.geo_proj_type = 2;
  geo.geo_zone = 31;
  const std::string base = Path("set");
  if (c.writer == Writer::NewSetOverEmptyObject) WriteFile(base + ".ZRB_VOB", Bytes());
  const auto before = krv_testing::SnapshotFolder(dir_);
  int rc;
  {
    plat::ScopedIoFault fault(plat::IoDirection::Write, c.nth, c.fault, ENOSPC);
    if (c.writer != Writer::NewLabelFile) {
      VEC_NAME names{};
      std::strncpy(names.objectPath, base.c_str(), sizeof names.objectPath - 1);
      rc = NEW_VEC(&names, &geo, 0, 1, 0, 1);
    } else {
      int key = 0;
      rc = VLB_NEW((base + ".ZRB_VLB").c_str(), &geo, 0, 1, 0, 1, &key);
    }
    ASSERT_TRUE(fault.fired()) << "the case must reach its fault";
  }
  EXPECT_LT(rc, 0);
  EXPECT_EQ(krv_testing::SnapshotFolder(dir_), before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, VecFaultTest,
    testing::Values(VecFault{"set_object_header_fails", Writer::NewSet, 1, plat::IoFault::Fail},
                    VecFault{"set_object_header_half_written", Writer::NewSet, 1, plat::IoFault::ShortThenFail},
                    VecFault{"set_object_body_fails", Writer::NewSet, 2, plat::IoFault::Fail},
                    VecFault{"set_later_file_fails", Writer::NewSet, 5, plat::IoFault::Fail},
                    VecFault{"set_later_file_half_written", Writer::NewSet, 6, plat::IoFault::ShortThenFail},
                    VecFault{"set_over_empty_object_header_half_written", Writer::NewSetOverEmptyObject, 1,
                             plat::IoFault::ShortThenFail},
                    VecFault{"set_over_empty_object_label_fails", Writer::NewSetOverEmptyObject, 8,
                             plat::IoFault::Fail},
                    VecFault{"label_file_header_fails", Writer::NewLabelFile, 1, plat::IoFault::Fail},
                    VecFault{"label_file_half_written", Writer::NewLabelFile, 1, plat::IoFault::ShortThenFail}),
    [](const testing::TestParamInfo<VecFault>& info) { return std::string(info.param.name); });

}  // namespace
