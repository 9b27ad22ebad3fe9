// Driving and watching the Qt widgets that show platform windows, for tests
// that act as the user would without including Qt themselves.
#pragma once

#include <memory>
#include <optional>

#include "platform/messages/msg_types.h"

namespace plat {

// Posts a real left-button press and release at the middle of the widget
// that shows `control` (its standard-control content when it has one); they
// arrive at the next pass of the message pump. False without such a widget.
bool PostHostClick(HWND control);

// True when `control` is shown by a push button.
bool HostShowsPushButton(HWND control);

// The value a progress bar shows for `control`; empty when `control` is not
// shown by a progress bar.
std::optional<int> HostProgressValue(HWND control);

// Counts the paint events of the widget that shows `control` from its
// construction on; counts nothing when there is no such widget.
class HostPaintCounter {
 public:
  explicit HostPaintCounter(HWND control);
  ~HostPaintCounter();
  HostPaintCounter(const HostPaintCounter&) = delete;
  HostPaintCounter& operator=(const HostPaintCounter&) = delete;

  int count() const;

 private:
  class Filter;
  std::unique_ptr<Filter> filter_;
};

}  // namespace plat
