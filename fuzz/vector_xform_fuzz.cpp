// Vector sets, reprojection: the first byte picks the file of the source
// set that the rest of the input replaces (0 objects, 1 vertices, 2
// labels); the source's other files are a valid set in UTM zone 31 on
// WGS 84, the destination an empty set in zone 31 on European 1950, which
// a refused reprojection leaves as it was.
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/vector_set.h"
#include "geodesy/geo_rec.h"
#include "gis/vector/vec_file.h"
#include "gis/vector/vec_xform.h"

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Put(const std::string& path, const char* data, std::size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(data, static_cast<std::streamsize>(size));
}

struct Sets {
  VEC_NAME source{}, destination{};
  std::string files[3], empty[3];  // source files; the destination's, empty
};

const Sets& Prepared() {
  static const Sets sets = [] {
    Sets s;
    s.source = fuzz::ValidSet();
    GEO_REC utm;
    Geo_Rec_Build(&utm, 231);
    s.files[0] = Slurp(s.source.objectPath);
    s.files[0].replace(vec::kObjectGeoOffset, sizeof utm, reinterpret_cast<const char*>(&utm), sizeof utm);
    s.files[1] = Slurp(s.source.vertexPath);
    s.files[2] = Slurp(s.source.labelPath);
    std::strcpy(s.destination.objectPath, fuzz::PathOf("xform_destination").c_str());
    GEO_REC ed50 = utm;
    ed50.geo_proj_code = 3507;
    ed50.datum_code = 7;
    NEW_VEC(&s.destination, &ed50, 0, 1, 0, 1);
    s.empty[0] = Slurp(s.destination.objectPath);
    s.empty[1] = Slurp(s.destination.vertexPath);
    s.empty[2] = Slurp(s.destination.labelPath);
    return s;
  }();
  return sets;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Sets& s = Prepared();
  const char* src[3] = {s.source.objectPath, s.source.vertexPath, s.source.labelPath};
  const char* dst[3] = {s.destination.objectPath, s.destination.vertexPath, s.destination.labelPath};
  const int which = data[0] % 3;
  for (int k = 0; k < 3; ++k) {
    if (k == which)
      Put(src[k], reinterpret_cast<const char*>(data + 1), size - 1);
    else
      Put(src[k], s.files[k].data(), s.files[k].size());
    Put(dst[k], s.empty[k].data(), s.empty[k].size());
  }
  std::vector<double> work(2051);
  fuzz::RefusalKeepsFile("VEC_XFORM", std::vector<std::string>{dst[0], dst[1], dst[2]}, [&] {
    return VEC_XFORM(&s.source, &s.destination, work.data(), static_cast<unsigned>(work.size() * sizeof(double)));
  });
  return 0;
}
