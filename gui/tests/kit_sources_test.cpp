// The kit reaches Qt only through the platform layer: none of its own
// sources (its tests aside) includes a Qt header.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

// "#include <QChar>", "#include <QtCore/QString>", "#include <qglobal.h>".
bool IncludesQt(const std::string& line) {
  static const std::regex include(R"(^\s*#\s*include\s*[<"](Q[A-Za-z0-9_]*|Qt[A-Za-z0-9_]*/[^>"]*|q[a-z0-9_]*\.h)[>"])");
  return std::regex_search(line, include);
}

TEST(KitSources, TheQtIncludePatternFindsQtHeadersOnly) {
  for (const char* line : {"#include <QChar>", "  #  include <QtCore/QString>", "#include \"QImage\"",
                           "#include <qglobal.h>"})
    EXPECT_TRUE(IncludesQt(line)) << line;
  for (const char* line : {"#include <queue>", "#include \"gui/mask_data.h\"", "// #include <QChar> is gone",
                           "#include <langinfo.h>"})
    EXPECT_FALSE(IncludesQt(line)) << line;
}

TEST(KitSources, IncludeNoQtHeader) {
  const std::filesystem::path folder = std::filesystem::path(KRV_SOURCE_DIR) / "gui";
  std::vector<std::string> found;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string extension = entry.path().extension().string();
    if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
    ++files;
    std::ifstream in(entry.path());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number)
      if (IncludesQt(line)) found.push_back(entry.path().filename().string() + ":" + std::to_string(number) + ": " + line);
  }
  EXPECT_GT(files, 20);  // the folder was found
  EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

}  // namespace
