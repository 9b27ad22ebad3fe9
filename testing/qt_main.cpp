// Entry point of the test programs that need a Qt GUI application (fonts,
// text measuring): one application for the whole run, on the offscreen
// platform.
#include <gtest/gtest.h>

#include "platform/gdi/gui_app.h"

int main(int argc, char** argv) {
  plat::OffscreenGuiApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
