/*
 * Supplies the Qt application that fonts and images need in a process without windows, and writes
 * a window's picture to disk. Both constructors leave an existing application alone; otherwise
 * they choose the platform first, since Qt reads QT_QPA_PLATFORM while the application is being
 * built.
 */
#include "platform/gdi/gui_app.h"

#include <cstdlib>
#include <mutex>
#include <optional>

#include <QGuiApplication>
#include <QImage>
#include <QString>

#include "platform/gdi/window_dc.h"

namespace plat {

struct OffscreenGuiApplication::State {
  std::optional<OwnArguments> arguments;
  std::unique_ptr<QGuiApplication> app;  // last: ends before the arguments
};

OwnArguments::OwnArguments(const char* programName) : name(programName ? programName : "") {
  // Points into `name`'s own buffer, so a copied object would point into the original; hence the
  // deleted copies.
  argv[0] = name.data();
}

void UseOffscreenPlatformUnlessSet() {
  const char* chosen = std::getenv("QT_QPA_PLATFORM");
  if (!chosen || !*chosen) setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

OffscreenGuiApplication::OffscreenGuiApplication(int& argc, char** argv) : state_(std::make_unique<State>()) {
  if (QCoreApplication::instance()) return;
  UseOffscreenPlatformUnlessSet();
  state_->app = std::make_unique<QGuiApplication>(argc, argv);
}

OffscreenGuiApplication::OffscreenGuiApplication(const char* name) : state_(std::make_unique<State>()) {
  if (QCoreApplication::instance()) return;
  UseOffscreenPlatformUnlessSet();
  OwnArguments& arguments = state_->arguments.emplace(name);
  state_->app = std::make_unique<QGuiApplication>(arguments.argc, arguments.argv);
}

OffscreenGuiApplication::~OffscreenGuiApplication() = default;

bool SaveScreenImage(HWND hwnd, const char* path) {
  const auto surface = WindowScreenImage(hwnd, false);
  if (!surface || !path) return false;
  // Held through the save so that the pixels cannot change under the encoder.
  std::lock_guard lock(surface->mutex());
  return surface->image().save(QString::fromUtf8(path));
}

}  // namespace plat
