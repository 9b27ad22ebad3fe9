// A test host for the interactive tools: an image window whose procedure
// turns the mouse and key messages it receives into the click array and
// calls a tool, as a host program does. Scenarios post short recorded
// message sequences to it through the message layer and pump them.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "gis/display/image_window.h"
#include "gis/display/paint.h"
#include "platform/base/cstring.h"
#include "platform/messages/message_queue.h"
#include "platform/messages/window.h"

namespace tooltest {

inline constexpr WPARAM kReturnKey = 0x0D;
inline constexpr WPARAM kEscapeKey = 0x1B;

// One recorded message: a mouse message at client pixel (x, y), or a key
// down with the key in x.
struct Input {
  UINT message;
  int x = 0;
  int y = 0;
};
inline Input Down(int x, int y) { return {WM_LBUTTONDOWN, x, y}; }
inline Input Move(int x, int y) { return {WM_MOUSEMOVE, x, y}; }
inline Input Up(int x, int y) { return {WM_LBUTTONUP, x, y}; }
inline Input DoubleClick(int x, int y) { return {WM_LBUTTONDBLCLK, x, y}; }
inline Input Key(WPARAM key) { return {WM_KEYDOWN, static_cast<int>(key), 0}; }

// How the host collects a gesture before it calls the tool: one click (on
// button down), a drag (down and up; moves only show the rubber band), or
// a polygon (a point per button down, ended by a double click or Enter,
// abandoned by Escape).
enum class Gesture { Click, Drag, Polygon };

// The tool as the host calls it: window, collected clicks and the number of
// points collected; its result.
using ToolCall = std::function<int(HWND, CDWordArray*, int)>;

class ToolHost {
 public:
  ToolHost(int w, int h, Gesture gesture, ToolCall call = {}) : gesture_(gesture), call_(std::move(call)) {
    static const bool registered = [] {
      WNDCLASS wc{};
      wc.lpfnWndProc = &ToolHost::Proc;
      wc.lpszClassName = "ToolTestHost";
      return RegisterClass(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    hwnd_ = CreateWindow("ToolTestHost", "", 0, 0, 0, w, h, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtr(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    EXPECT_EQ(Image_Create(hwnd_, 8), 0);
  }
  ~ToolHost() {
    Image_Destroy(hwnd_);
    DestroyWindow(hwnd_);
  }
  ToolHost(const ToolHost&) = delete;
  ToolHost& operator=(const ToolHost&) = delete;

  HWND hwnd() const { return hwnd_; }
  IMAGE_CONTEXT* ctx() const { return Image_Get_Context(hwnd_); }
  void SetTool(Gesture gesture, ToolCall call) {
    gesture_ = gesture;
    call_ = std::move(call);
  }

  // Pixel (0, 0) shows map (x0, ytop); each pixel is `px` map units.
  void View(double x0, double ytop, double px) const {
    IMAGE_CONTEXT* c = ctx();
    c->view_xmin = x0;
    c->view_xmax = x0 + (c->width - 1) * px;
    c->view_px = px;
    c->view_ymax = ytop;
    c->view_ymin = ytop - (c->height - 1) * px;
    c->view_py = px;
    c->area_x0 = c->area_y0 = 0;
    c->label_scale = 1;
  }

  // Posts the messages to the window and dispatches everything waiting,
  // paints included.
  void Play(const std::vector<Input>& inputs) {
    for (const Input& in : inputs) {
      const bool key = in.message == WM_KEYDOWN;
      PostMessage(hwnd_, in.message, key ? static_cast<WPARAM>(in.x) : 0,
                  key ? 0 : MAKELPARAM(static_cast<WORD>(in.x), static_cast<WORD>(in.y)));
    }
    Pump();
  }
  static void Pump() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  }

  // Results of the tool calls, and the clicks of the last call as the tool
  // left them.
  const std::vector<int>& results() const { return results_; }
  const CDWordArray& last_clicks() const { return last_; }
  // What each paint did: 1 rendered the layers anew, 0 copied the cached
  // image.
  const std::vector<int>& paints() const { return paints_; }

 private:
  static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* host = reinterpret_cast<ToolHost*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    if (host == nullptr) return DefWindowProc(hwnd, message, wParam, lParam);
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    switch (message) {
      case WM_PAINT:
        host->paints_.push_back(Image_Paint(hwnd));
        return 0;
      case WM_LBUTTONDOWN:
        host->Add(x, y);
        if (host->gesture_ == Gesture::Click) host->Finish();
        return 0;
      case WM_LBUTTONUP:
        if (host->gesture_ == Gesture::Drag && host->points_ == 1) {
          host->Add(x, y);
          host->Finish();
        }
        return 0;
      case WM_LBUTTONDBLCLK:
        if (host->gesture_ == Gesture::Polygon) host->Finish();
        return 0;
      case WM_KEYDOWN:
        if (host->gesture_ == Gesture::Polygon && wParam == kReturnKey) host->Finish();
        if (wParam == kEscapeKey) host->Abandon();
        return 0;
      default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
  }
  void Add(int x, int y) {
    clicks_.Add(static_cast<DWORD>(x));
    clicks_.Add(static_cast<DWORD>(y));
    ++points_;
  }
  void Finish() {
    if (call_) results_.push_back(call_(hwnd_, &clicks_, points_));
    last_.Copy(clicks_);
    Abandon();
  }
  void Abandon() {
    clicks_.RemoveAll();
    points_ = 0;
  }

  Gesture gesture_;
  ToolCall call_;
  HWND hwnd_ = nullptr;
  CDWordArray clicks_;
  CDWordArray last_;
  int points_ = 0;
  std::vector<int> results_;
  std::vector<int> paints_;
};

}  // namespace tooltest
