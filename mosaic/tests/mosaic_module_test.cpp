// The shipped library's exports: built against libMosaic.so itself, not
// the cores the other tests link.
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

TEST(MosaicLibrary, ExportsItsFunctionsByName) {
  void* lib = ::dlopen("libMosaic.so", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << ::dlerror();
  for (const char* name : {"DLLCreateSideScanKif", "DLLInitBathyData", "DLLExtractBathyData", "DLLCloseBathyData"})
    EXPECT_NE(::dlsym(lib, name), nullptr) << name;
  ::dlclose(lib);
}

}  // namespace
