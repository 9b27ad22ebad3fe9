// BMP files: loaded as a program loads a background picture, with and
// without the 3-D colour mapping, and decoded straight from the bytes.
#include "fuzz/fuzz_input.h"
#include "platform/gdi/bitmap_file.h"
#include "platform/gdi/objects.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::WriteInput("input.bmp", data, size);
  for (const UINT flags : {LR_LOADFROMFILE, LR_LOADFROMFILE | LR_LOADMAP3DCOLORS})
    if (HANDLE bitmap = LoadImage(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, flags)) DeleteObject(bitmap);
  plat::DecodeBmp(data, size, false);
  return 0;
}
