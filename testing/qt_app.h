// The Qt side of the test programs: they draw text and windows on Qt's
// offscreen platform unless the environment names another.
#pragma once

namespace krv_testing {

// Selects the offscreen platform when QT_QPA_PLATFORM is not set; call it
// before the application object is made.
void UseOffscreenPlatform();

}  // namespace krv_testing
