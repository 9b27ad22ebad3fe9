// Entry point of the test programs that need a QGuiApplication (fonts, text
// measuring): one application for the whole run, on the offscreen platform.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "testing/qt_app.h"

int main(int argc, char** argv) {
  krv_testing::UseOffscreenPlatform();
  QGuiApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
