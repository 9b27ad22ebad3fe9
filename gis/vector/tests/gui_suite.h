// Test suites that measure text: fonts come through Qt, so such a suite
// runs with an application of its own, which it ends again (that also
// releases the font configuration).
#pragma once

#include "platform/gdi/gui_app.h"

namespace vectest {

template <typename Base>
class WithGuiApplication : public Base {
 protected:
  static void SetUpTestSuite() { app_ = new plat::OffscreenGuiApplication("gis_vector_tests"); }
  static void TearDownTestSuite() {
    delete app_;
    app_ = nullptr;
  }
  static inline plat::OffscreenGuiApplication* app_ = nullptr;
};

}  // namespace vectest
