#include "converter/xvf_file.h"

namespace sonvert {

bool XvfFile::create(const std::string& path) {
  position_ = 0;
  return file_.open(path, plat::OpenMode::CreateTruncate, 0666) == plat::FileStatus::Ok;
}

void XvfFile::close() {
  file_.close();
  position_ = 0;
}

bool XvfFile::write(const void* data, std::size_t n) {
  if (file_.writeAt(position_, data, n) != plat::FileStatus::Ok) return false;
  position_ += n;
  return true;
}

}  // namespace sonvert
