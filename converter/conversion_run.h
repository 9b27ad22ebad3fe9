// The conversion run: one XVF file per listed MST file, in the order of the
// files' acquisition times, written by a worker thread.
//
// The run reports to its host window through the message layer:
// - status texts: the worker stores the text's address as the host's
//   GWLP_USERDATA value and sends WM_COMMAND ID_SHOW_STATUS with the status
//   field (0 MST file, 1 XVF file, 2 map file, 3 file counter) as lParam;
//   the text lives until the send returns;
// - start and finish: the registered messages 0 and 2 of the thread object,
//   posted to the main window;
// - progress: the worker draws the bar into the host's control 1019 itself,
//   through the installed ProgressCanvas.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "converter/app_params.h"
#include "platform/base/cstring.h"
#include "platform/messages/msg_types.h"

namespace sonvert {

inline constexpr WPARAM ID_SHOW_STATUS = 105;
inline constexpr WPARAM ID_PREPARE_RUN = 107;
inline constexpr int kProgressBarId = 1019;

// Progress bar commands.
inline constexpr int kProgressSetUp = 103;
inline constexpr int kProgressDraw = 104;

// Sorts `files` by the acquisition time of each MST file, earliest first.
// A file whose time cannot be read sorts as time 0; files of equal time keep
// their list order.
void SortFilesByAcquisitionTime(CStringArray& files);

// Prepares a run (the Start command): releases what an earlier prepare left
// (packet buffer, path copies), allocates the packet buffer, orders the
// list and copies at most kMaxRunFiles paths into the run's slots. Message
// boxes are owned by `owner`. True (state prepared) on success.
bool PrepareRun(CAppParams& params, HWND owner);

// One picture of the progress bar: filled rectangles in order, then the
// text centred in white (none when empty).
struct ProgressPicture {
  struct Fill {
    RECT rect;
    COLORREF colour;
  };
  std::vector<Fill> fills;
  std::string text;
};

// Where the worker's progress bar goes. The program draws into the
// window's screen image; tests record the pictures.
class ProgressCanvas {
 public:
  virtual ~ProgressCanvas() = default;
  // Called on the worker thread.
  virtual void paint(HWND window, const ProgressPicture& picture) = 0;
};
// Installs the canvas (null: pictures go nowhere); returns the previous one.
ProgressCanvas* SetProgressCanvas(ProgressCanvas* canvas);

// Registers the worker's three window messages (started, unused, finished).
void RegisterThreadMessages(UINT messages[3]);

class CMstProcessThread;
unsigned MstProcessThreadProc(CMstProcessThread* thread);

// The worker-thread object. Constructing it starts the worker and returns
// once the worker runs (or at once when it cannot be started: started() is
// then false). Deleting it stops a running worker and waits for its end.
// Both waits keep running the messages that other threads send to the
// waiting thread, so a worker blocked in a status send gets through.
class CMstProcessThread {
 public:
  CMstProcessThread(CAppParams& params, HWND mainWindow);
  virtual ~CMstProcessThread();
  CMstProcessThread(const CMstProcessThread&) = delete;
  CMstProcessThread& operator=(const CMstProcessThread&) = delete;

  bool started() const { return started_; }
  // Asks the worker to end; it looks every tenth ping.
  void RequestStop() { stop = 1; }
  // Stops a running worker and waits until it has ended.
  void StopAndWait();

  // 103: set up on the window `windowOrPercent` with the show-text flag
  // `showText` (read at each draw); 104: draw `windowOrPercent` percent
  // (at most 100). 0, or 1 for another command.
  static int DrawProgressBar(int command, std::intptr_t windowOrPercent, const int* showText);
  static void SetDefaultTvgSettings(TvgSettings& tvg);
  // Releases what a run holds: packet buffer, MST file, XVF file.
  void EndRunCleanup();

  // For tests: the next constructions fail to start their worker.
  static void FailThreadStartForTesting(bool fail);

  std::atomic<std::uint8_t> running{0};
  std::atomic<std::uint8_t> stop{0};
  HWND mainWindow;
  UINT messages[3];

 private:
  friend unsigned MstProcessThreadProc(CMstProcessThread* thread);
  // Waits until `done`, running sent messages meanwhile.
  void WaitRunningSent(const std::function<bool()>& done);
  void SetRunning(std::uint8_t value);

  CAppParams& params_;
  std::thread thread_;
  bool started_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool begun_ = false;  // the worker has set running (one-shot)
};

// Runs the messages other threads have sent to the calling thread.
void RunSentMessages();

}  // namespace sonvert
