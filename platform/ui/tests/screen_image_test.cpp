// Screen images: what a window or a worker draws is what its host shows.
#include <thread>

#include <QImage>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/window_dc.h"
#include "platform/ui/controls.h"
#include "platform/ui/host_widget.h"
#include "testing/ui_test_support.h"

namespace {

using uitest::LoggingWindow;
using uitest::WaitFor;

void Fill(HWND hwnd, HDC dc, COLORREF colour) {
  RECT client{};
  GetClientRect(hwnd, &client);
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &client, brush);
  DeleteObject(brush);
}

// Draws from another thread, as a worker draws a progress bar.
void FillFromWorker(HWND hwnd, COLORREF colour) {
  std::thread([&] {
    HDC dc = GetDC(hwnd);
    Fill(hwnd, dc, colour);
    ReleaseDC(hwnd, dc);
  }).join();
}

QRgb CentreOf(QWidget* widget) {
  const QImage shot = widget->grab().toImage();
  return shot.pixel(shot.width() / 2, shot.height() / 2) & 0xFFFFFF;
}

TEST(ScreenImage, WindowPaintsOnRequestAndWorkerDrawingShowsWithoutOne) {
  LoggingWindow window(WS_OVERLAPPED | WS_VISIBLE, nullptr, 0, 0, 60, 40);
  window.react = [&](UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_PAINT) return std::nullopt;
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window.hwnd(), &paint);
    Fill(window.hwnd(), dc, RGB(255, 0, 0));
    EndPaint(window.hwnd(), &paint);
    return 0;
  };
  plat::HostWidget* host = plat::HostOf(window.hwnd());
  uitest::Pump();
  EXPECT_EQ(CentreOf(host), 0xFF0000u);
  EXPECT_FALSE(window.messages({WM_PAINT}).empty());

  // Drawn by a worker, shown by the host without a WM_PAINT.
  window.react = nullptr;
  FillFromWorker(window.hwnd(), RGB(0, 0, 255));
  window.clear();
  ASSERT_TRUE(WaitFor([&] {
    host->repaint();  // the image as it is now, without asking the window
    return CentreOf(host) == 0x0000FFu;
  }));
}

TEST(ScreenImage, DrawingShowsOverAControlUntilItsTextIsSet) {
  LoggingWindow parent(WS_OVERLAPPED | WS_VISIBLE, nullptr, 0, 0, 200, 100);
  const HWND edit = CreateWindowEx(0, WC_EDIT, "", WS_CHILD | WS_VISIBLE | ES_READONLY, 10, 10, 120, 20,
                                   parent.hwnd(), reinterpret_cast<HMENU>(1019), nullptr, nullptr);
  plat::HostWidget* host = plat::HostOf(edit);
  uitest::Pump();
  ASSERT_NE(CentreOf(host), 0x969696u);
  FillFromWorker(edit, RGB(150, 150, 150));
  ASSERT_TRUE(WaitFor([&] { return CentreOf(host) == 0x969696u; }));
  SetWindowText(edit, "Process Complete");
  EXPECT_NE(CentreOf(host), 0x969696u);
}

}  // namespace
