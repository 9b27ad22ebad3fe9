// Stroke-symbol libraries: the input is installed as the point-symbol
// library (beside the library and beside the program); every symbol is
// looked up and its strokes walked the way a renderer walks them, which
// the loader's checks must keep inside the library.
#include "fuzz/fuzz_input.h"
#include "gis/display/stroke_symbols.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::WriteInput("PointSym.ZRB", data, size);
  krv::display::SetSymbolFoldersForTesting(fuzz::Folder().c_str(), fuzz::Folder().c_str());
  const int last = GetNumberOfPointTypes();
  volatile int sink = 0;
  PNT_SYM(0);
  // A refused library is read again at each call: stop at the first symbol
  // it does not give.
  for (int i = 1; i <= last + 1; ++i) {
    const auto* p = reinterpret_cast<const signed char*>(PNT_SYM(i));
    if (p == nullptr) break;
    const int strokes = p[2];
    p += 3;
    for (int s = 0; s < strokes; ++s) {
      const int n = *p > 0 ? *p : 0;
      for (int k = 0; k < 2 * n; ++k) sink = sink + p[1 + k];
      p += 1 + 2 * n;
    }
  }
  return 0;
}
