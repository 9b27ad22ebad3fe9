// Fonts need a Qt GUI application; the tests run on the offscreen platform.
#include <gtest/gtest.h>

#include "platform/gdi/gui_app.h"

int main(int argc, char** argv) {
  plat::OffscreenGuiApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
