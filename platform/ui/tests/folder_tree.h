// A small folder tree for choosers limited to a root folder:
//   <temp>/root/a/deep, <temp>/root/b, <temp>/outside, and the link
//   <temp>/root/escape that leads to <temp>/outside.
#pragma once

#include <filesystem>
#include <string>

#include "testing/temp_folder.h"

namespace uitest {

struct FolderTree {
  krv_testing::TempFolder temp;
  std::string root = temp / "root";
  std::string outside = temp / "outside";

  FolderTree() {
    std::filesystem::create_directories(root + "/a/deep");
    std::filesystem::create_directories(root + "/b");
    std::filesystem::create_directories(outside);
    std::filesystem::create_directory_symlink(outside, root + "/escape");
  }
  // The folder as the file system resolves it.
  static std::string Real(const std::string& path) { return std::filesystem::canonical(path).string(); }
};

}  // namespace uitest
