// Helpers of the platform/base tests, from the shared test kit: a fresh
// temporary folder that is removed again, an environment variable set for
// one scope, and a writer of literal file bytes.
#pragma once

#include "testing/temp_folder.h"

namespace testsupport {

using TempDir = krv_testing::TempFolder;
using krv_testing::ReadBytes;
using krv_testing::ScopedEnv;
using krv_testing::WriteBytes;

}  // namespace testsupport
