/*
 * Reads window colours from Qt palettes and pictures from host widgets. UsePaletteSysColors and
 * the PaletteSysColor callback share the cached face colour, which the GUI thread refreshes on
 * each request and other threads only read. The remaining functions work on one window's host and
 * report failure without one.
 */
#include "platform/ui/window_look.h"

#include <atomic>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPalette>
#include <QString>

#include "platform/gdi/colour.h"
#include "platform/ui/host_widget.h"
#include "platform/ui/internal.h"

namespace plat {
namespace {

// The palette belongs to the GUI thread: other threads get the colour that
// the GUI thread read last.
std::atomic<COLORREF> g_face{CLR_INVALID};

COLORREF ReadFace() { return ui::FromColor(QApplication::palette().color(QPalette::Window)); }

bool PaletteSysColor(int index, COLORREF* colour) {
  if (index != COLOR_BTNFACE) return false;
  if (ui::OnGuiThread()) g_face = ReadFace();
  const COLORREF face = g_face.load();
  if (face == CLR_INVALID) return false;
  *colour = face;
  return true;
}

}  // namespace

void UsePaletteSysColors(bool on) {
  // The cache is filled before the callback is installed, so another thread's first request
  // already finds a colour.
  g_face = on ? ReadFace() : CLR_INVALID;
  SetSysColorSource(on ? &PaletteSysColor : nullptr);
}

COLORREF HostBackgroundColor(HWND hwnd) {
  const HostWidget* host = hwnd ? ExistingHostOf(hwnd) : nullptr;
  return host ? ui::FromColor(host->palette().color(QPalette::Window)) : CLR_INVALID;
}

bool FillHostBackground(HWND hwnd) {
  HostWidget* host = HostOf(hwnd);
  if (!host || !host->content()) return false;
  host->content()->setAutoFillBackground(true);
  return true;
}

bool SaveWindowPicture(HWND hwnd, const char* path) {
  HostWidget* host = HostOf(hwnd);
  return host && path && host->grab().toImage().save(QString::fromUtf8(path));
}

}  // namespace plat
