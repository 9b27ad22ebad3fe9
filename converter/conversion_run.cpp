/*
 * Converts the listed MST files into XVF files on a worker thread while the thread that started it
 * can still answer sent messages. PrepareRun sorts the list, allocates the packet buffer and fills
 * the path slots; a CMstProcessThread built afterwards runs MstProcessThreadProc, which empties
 * the slots one by one, writes header and pings, and ends in EndRunCleanup. Both threads use the
 * same CAppParams without a lock; the mutex guards only the running and begun_ handshake.
 * Preparation must therefore be over before the worker starts, and each run needs a new one,
 * because the cleanup frees the buffer and sets the file count to zero.
 */
#include "converter/conversion_run.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "converter/xvf_writer.h"
#include "platform/base/file.h"
#include "platform/base/msgbox.h"
#include "platform/base/paths.h"
#include "platform/base/trace.h"
#include "platform/messages/message_queue.h"
#include "platform/messages/window.h"

namespace sonvert {

namespace {

// Atomic because the worker loads it while another thread may exchange it. The exchange does not
// wait for a paint under way, so a replaced canvas must outlive that call.
std::atomic<ProgressCanvas*> g_canvas{nullptr};
std::atomic<bool> g_failThreadStart{false};

// The writer's state carries the previous ping time from file to file and
// from run to run; one worker at a time uses it.
XvfWriterState& ProcessWriterState() {
  static XvfWriterState state;
  return state;
}

// The progress bar's state between its set-up and its draws (one worker at
// a time draws).
struct ProgressBar {
  HWND window = nullptr;
  // Points to the caller's flag instead of copying it. The worker passes a local variable, so no
  // draw may follow the worker's end without a new set-up.
  const int* showText = nullptr;
  COLORREF endColour = RGB(255, 0, 0);
  COLORREF startColour = RGB(0, 0, 255);
  COLORREF background = RGB(150, 150, 150);
  int steps = 255;
  RECT client{};
  float stepWidth = 0.0f;
  // Change of each colour channel per step; with the colours above red falls by 1, green stays and
  // blue rises by 1.
  float redStep = 0.0f, greenStep = 0.0f, blueStep = 0.0f;
};
ProgressBar g_bar;

std::int64_t FileTimeValue(const FILETIME& t) {
  // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  // High 1 and low 5 give 4294967301.
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
}

// The message carries only the field number, so the text's address has to be stored before the
// send.
void SendStatus(HWND host, int field, const char* text) {
  SetWindowLongPtr(host, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(text));
  SendMessage(host, WM_COMMAND, ID_SHOW_STATUS, field);
}

void RunMessage(const char* text) { MessageBox(nullptr, text, kMstCaption, MB_OK); }

// Gives a closed XVF file the acquisition time of its MST file as its
// access and modification times.
void ApplyFileTime(const std::string& path, const FILETIME& time) {
  constexpr std::int64_t kUnixEpoch = 116444736000000000LL;  // 1970 in 100 ns since 1601
  const std::int64_t units = FileTimeValue(time) - kUnixEpoch;
  std::int64_t seconds = units / 10000000;
  long nanoseconds = static_cast<long>(units % 10000000) * 100;
  // Division truncates towards zero, so a time before 1970 leaves a negative remainder. Units of
  // -1 give 0 s and -100 ns, which become -1 s and 999999900 ns.
  if (nanoseconds < 0) {
    seconds -= 1;
    nanoseconds += 1000000000L;
  }
  plat::SetFileTimes(path, seconds, nanoseconds);
}

// Closes the XVF file being written. False when not every record reached
// the file (a full disk found by the last flush).
bool CloseXvfFile(MstRunSettings& run) {
  // No open file counts as success, so callers need not check first.
  if (!run.xvfFile.isOpen()) return true;
  const bool whole = run.xvfFile.close();
  // The time is set after the close because later writes to the file would change its modification
  // time again.
  if (whole && run.xvfTimePending) ApplyFileTime(run.xvfPath, run.xvfTime);
  // Cleared after a failed close too, so that the next file does not inherit this time.
  run.xvfTimePending = false;
  return whole;
}

}  // namespace

ProgressCanvas* SetProgressCanvas(ProgressCanvas* canvas) { return g_canvas.exchange(canvas); }

void SortFilesByAcquisitionTime(CStringArray& files) {
  struct FileItem {
    INT_PTR index;
    // A copy, because the write-back at the end overwrites the list while later items still need
    // their paths.
    CString path;
    std::int64_t time;
  };
  std::vector<FileItem> items;
  for (INT_PTR i = 0; i < files.GetSize(); ++i) {
    FILETIME time{};  // left as it is when the time cannot be read
    // A file that cannot be opened or has a wrong signature shows its message box here already,
    // before the run starts.
    ReadMstFileTime(files[i], &time);
    items.push_back({i, files[i], FileTimeValue(time)});
  }
  std::stable_sort(items.begin(), items.end(),
                   [](const FileItem& a, const FileItem& b) { return a.time < b.time; });
  for (std::size_t i = 0; i < items.size(); ++i) files.SetAt(static_cast<INT_PTR>(i), items[i].path);
}

// Must not be called while a worker uses `params`: it closes and frees what the worker reads.
// After a failed allocation the state is idle and the file count 0.
bool PrepareRun(CAppParams& params, HWND owner) {
  MstFileInfo& info = params.m_mst;
  MstRunSettings& run = params.m_run;
  // What an earlier prepare or an aborted run left.
  CloseMstFile(info);
  // packetBuffer is only a typed view of packetMemory, so both go together. CloseMstFile keeps
  // them on purpose, which is why they are released separately here.
  info.packetBuffer = nullptr;
  std::free(info.packetMemory);
  info.packetMemory = nullptr;
  params.FreePathCopies();
  run.state = kRunIdle;
  CloseXvfFile(run);
  run.fileCount = 0;

  info.packetMemory = std::calloc(1, kPacketBufferSize);
  info.packetBuffer = static_cast<std::uint8_t*>(info.packetMemory);
  if (!info.packetBuffer) {
    MessageBox(owner, "Can't allocate memory!", kMstCaption, MB_OK);
    return false;
  }

  SortFilesByAcquisitionTime(params.m_files);

  int copied = 0;
  for (INT_PTR i = 0; i < params.m_files.GetSize(); ++i) {
    // Reached only when there is a file beyond the limit: 1000 files give no message, 1001 do.
    if (i == kMaxRunFiles) {
      char text[128];
      std::snprintf(text, sizeof text, "File limit has been reached!  Only %d files will be processed.",
                    kMaxRunFiles);
      MessageBox(owner, text, kMstCaption, MB_OK);
      break;
    }
    char* copy = ::strdup(params.m_files[i]);
    if (!copy) {
      char text[128];
      std::snprintf(text, sizeof text,
                    "Can't allocate memory for all selected file names!  Only %d files will be processed.", copied);
      MessageBox(owner, text, kMstCaption, MB_OK);
      break;
    }
    run.paths[static_cast<std::size_t>(i)] = copy;
    ++copied;
  }
  run.fileCount = copied;
  run.runOutputFolder = run.outputFolder;
  run.runTimeFromRange = run.timeFromRange != 0;
  run.state = kRunPrepared;
  return true;
}

// ---- the thread object ---------------------------------------------------------------

void RunSentMessages() {
  // Sent messages run inside PeekMessage; the filter takes no posted message.
  MSG msg;
  // The window value -1 restricts the look to messages posted to the thread itself, and
  // PM_NOREMOVE would leave even a match in the queue.
  PeekMessage(&msg, reinterpret_cast<HWND>(-1), WM_CREATE, WM_CREATE, PM_NOREMOVE);
}

void CMstProcessThread::FailThreadStartForTesting(bool fail) { g_failThreadStart = fail; }

// The same name yields the same number from RegisterWindowMessage, so a window can call this as
// well and recognise what the worker posts.
void RegisterThreadMessages(UINT messages[3]) {
  for (int i = 0; i < 3; ++i) {
    char name[96];
    std::snprintf(name, sizeof name, "Thread Message %d - {77B68DE4-5742-465f-B0AF-956E441BEEF0}", i);
    messages[i] = RegisterWindowMessage(name);
  }
}

CMstProcessThread::CMstProcessThread(CAppParams& params, HWND window) : mainWindow(window), params_(params) {
  // Has to precede the thread start, since the worker posts messages[0] soon after it begins.
  RegisterThreadMessages(messages);
  if (g_failThreadStart) return;
  try {
    thread_ = std::thread(MstProcessThreadProc, this);
  } catch (const std::system_error&) {
    return;
  }
  started_ = true;
  // Waits for begun_ and not for running, because a short run may have set running back to 0
  // before this thread looks.
  WaitRunningSent([this] { return begun_; });
}

CMstProcessThread::~CMstProcessThread() {
  StopAndWait();
  // Needed even when running is already 0: the worker still has its finish message to post, and
  // destroying a joinable std::thread terminates the program.
  if (thread_.joinable()) thread_.join();
}

void CMstProcessThread::StopAndWait() {
  if (running == 1) {
    stop = 1;
    WaitRunningSent([this] { return running == 0; });
  }
}

void CMstProcessThread::WaitRunningSent(const std::function<bool()>& done) {
  for (;;) {
    // Runs before the lock is taken, because a handler may take long and the worker needs mutex_
    // in SetRunning.
    RunSentMessages();
    std::unique_lock lock(mutex_);
    if (done()) return;
    // Sent messages do not wake this wait; look for them every few ms.
    changed_.wait_for(lock, std::chrono::milliseconds(10));
    if (done()) return;
  }
}

void CMstProcessThread::SetRunning(std::uint8_t value) {
  // Changing the values under the mutex keeps a waiter from missing the notification between its
  // test and its wait.
  std::lock_guard lock(mutex_);
  running = value;
  if (value) begun_ = true;
  changed_.notify_all();
}

void CMstProcessThread::SetDefaultTvgSettings(TvgSettings& tvg) {
  tvg.normalisation = 1;
  tvg.minValue = 0;
  tvg.darkness = 33;
  tvg.contrast = 10;
  tvg.strength = 5;
  std::memset(tvg.reserved, 0, sizeof tvg.reserved);
}

// Runs on the worker before running drops to 0. Paths that a stopped run did not reach stay in
// their slots until the next PrepareRun frees them.
void CMstProcessThread::EndRunCleanup() {
  MstFileInfo& info = params_.m_mst;
  MstRunSettings& run = params_.m_run;
  info.packetBuffer = nullptr;
  std::free(info.packetMemory);
  info.packetMemory = nullptr;
  CloseMstFile(info);
  run.fileCount = 0;
  run.state = kRunIdle;
  CloseXvfFile(run);
}

// Set-up stores size and colour steps in g_bar and each draw reuses them, so a resized window
// needs a new set-up. A draw without a window paints nothing.
int CMstProcessThread::DrawProgressBar(int command, std::intptr_t windowOrPercent, const int* showText) {
  ProgressBar& b = g_bar;
  if (command == kProgressSetUp) {
    b = ProgressBar{};
    b.window = reinterpret_cast<HWND>(windowOrPercent);
    b.showText = showText;
    const int red = GetRValue(b.startColour) - GetRValue(b.endColour);
    const int green = GetGValue(b.startColour) - GetGValue(b.endColour);
    const int blue = GetBValue(b.startColour) - GetBValue(b.endColour);
    // The largest channel difference, so that no channel moves by more than 1 per step.
    b.steps = std::max({std::abs(red), std::abs(green), std::abs(blue)});
    if (!GetClientRect(b.window, &b.client)) b.client = RECT{};
    b.stepWidth = static_cast<float>(b.client.right - b.client.left) / static_cast<float>(b.steps);
    b.redStep = static_cast<float>(red) / static_cast<float>(b.steps);
    b.greenStep = static_cast<float>(green) / static_cast<float>(b.steps);
    b.blueStep = static_cast<float>(blue) / static_cast<float>(b.steps);
    return 0;
  }
  if (command != kProgressDraw) return 1;

  const int percent = static_cast<int>(std::min<std::intptr_t>(windowOrPercent, 100));
  const int width = b.client.right - b.client.left;
  const int fillWidth = percent * width / 100;
  ProgressPicture picture;
  int x = 0;
  if (percent != 0) {
    for (int s = 0; s < b.steps; ++s) {
      // Both edges come from the step number, not from a running sum, so neighbours meet without
      // gaps. At width 300 a step is about 1.18 wide: step 5 spans 5 to 7, most others one pixel.
      const int left = static_cast<int>(static_cast<float>(s) * b.stepWidth);
      const int right = static_cast<int>(static_cast<float>(s + 1) * b.stepWidth);
      // The blend runs from endColour at the left towards startColour: step 0 is (255, 0, 0), step
      // 127 is (128, 0, 127).
      const COLORREF colour = RGB(static_cast<int>(GetRValue(b.endColour) + b.redStep * static_cast<float>(s)),
                                  static_cast<int>(GetGValue(b.endColour) + b.greenStep * static_cast<float>(s)),
                                  static_cast<int>(GetBValue(b.endColour) + b.blueStep * static_cast<float>(s)));
      picture.fills.push_back({RECT{left, b.client.top, right, b.client.bottom}, colour});
      x = right;
      if (right >= fillWidth) break;
    }
  }
  if (x < width) picture.fills.push_back({RECT{x, b.client.top, width, b.client.bottom}, b.background});
  if (b.showText && *b.showText) {
    char text[16];
    std::snprintf(text, sizeof text, "%d%%", percent);
    picture.text = text;
  }
  // Loaded once into a local, so an exchange to null cannot fall between the test and the call.
  if (ProgressCanvas* canvas = g_canvas.load(); canvas && b.window) canvas->paint(b.window, picture);
  return 0;
}

// ---- the worker ------------------------------------------------------------------

namespace {

// Converts the open MST file into the XVF file of the run. The result says
// how the file ended.
enum class FileEnd { Done, Stopped, Failed, Aborted };

FileEnd WritePings(CMstProcessThread& thread, CAppParams& params) {
  MstFileInfo& info = params.m_mst;
  MstRunSettings& run = params.m_run;
  const int pings = info.pingCount;
  for (int p = 0; p < pings; ++p) {
    std::uint32_t length = 0;
    const std::uint8_t* packet =
        BuildXvfPing(info, ProcessWriterState(), p, p == 0, run.runTimeFromRange, run.xvfFile, &length);
    // A ping that cannot be built (its samples lie outside the file) ends
    // the file: the pings after it lie further out still.
    if (!packet) return FileEnd::Failed;
    if (!run.xvfFile.write(packet, length)) {
      RunMessage("Can't write to output file.  Disk full?");
      return FileEnd::Aborted;
    }
    if (p % 10 == 0 || p == pings - 1) {
      // A single ping would divide by zero, so it counts as 100. With 201 pings, ping 50 gives
      // 5000 / 200 = 25.
      const std::intptr_t percent = pings > 1 ? static_cast<std::intptr_t>(p) * 100 / (pings - 1) : 100;
      CMstProcessThread::DrawProgressBar(kProgressDraw, percent, nullptr);
    }
    // Tested after the write, so a stopped file ends on a whole ping.
    if (p % 10 == 0 && (thread.running == 0 || thread.stop == 1)) return FileEnd::Stopped;
  }
  return FileEnd::Done;
}

}  // namespace

// A file that cannot be read or breaks off only sets the error flag and the run goes on; a failed
// create, write or close ends it. Each way out passes through the end part below.
unsigned MstProcessThreadProc(CMstProcessThread* thread) {
  CAppParams& params = thread->params_;
  MstFileInfo& info = params.m_mst;
  MstRunSettings& run = params.m_run;

  // Cleared before running becomes 1. The constructor returns only after that, so a later stop
  // request is not wiped out.
  thread->stop = 0;
  thread->SetRunning(1);
  PostMessage(thread->mainWindow, thread->messages[0], 0, 0);

  bool error = false;
  int showText = 1;
  HWND bar = run.hostWindow ? GetDlgItem(run.hostWindow, kProgressBarId) : nullptr;
  if (run.fileCount != 0 && info.packetBuffer) {
    run.state |= kRunWorking;
    CMstProcessThread::DrawProgressBar(kProgressSetUp, reinterpret_cast<std::intptr_t>(bar), &showText);
    CMstProcessThread::DrawProgressBar(kProgressDraw, 0, nullptr);

    for (int k = 0; k < run.fileCount; ++k) {
      char*& slot = run.paths[static_cast<std::size_t>(k)];
      // The path is copied and the slot set to null at once, so that FreePathCopies cannot free it
      // a second time.
      const std::string path = slot ? slot : "";
      std::free(slot);
      slot = nullptr;

      SendStatus(run.hostWindow, 0, path.c_str());
      char counter[32];
      std::snprintf(counter, sizeof counter, "file %d/%d", k + 1, run.fileCount);
      SendStatus(run.hostWindow, 3, counter);
      plat::Trace("%s\n", counter);

      const bool read = ReadMstFile(path.c_str(), info);
      std::uint8_t header[1024];
      BuildXvfFileHeader(info, header);
      if (!read) {
        // The reader has said why; this file gives no XVF file.
        error = true;
        continue;
      }

      run.xvfName = plat::TitleOf(path) + ".XVF";
      if (!CloseXvfFile(run)) {
        RunMessage("Can't write to output file.  Disk full?");
        error = true;
        break;
      }
      run.xvfPath = plat::JoinPath(run.runOutputFolder, run.xvfName);
      if (!run.xvfFile.create(run.xvfPath)) {
        RunMessage("Error Creating XVF file!");
        error = true;
        break;
      }
      SendStatus(run.hostWindow, 1, run.xvfName.c_str());
      plat::Trace("output XVF file:%s\n", run.xvfName.c_str());

      if (!run.xvfFile.write(header, sizeof header)) {
        RunMessage("Can't write XVF header");
        error = true;
        break;
      }
      FILETIME fileTime{};
      // startTime is 0 when the file had no readable date record; no time is then set on the XVF
      // file.
      if (info.startTime != 0 && SystemTimeToFileTime(info.surveyDate, &fileTime)) {
        run.xvfTime = fileTime;
        run.xvfTimePending = true;
      }
      plat::Trace("Write XVF Header file complete.\n");

      const FileEnd end = WritePings(*thread, params);
      // Leaves the XVF file open; the end part closes it, with its date and a message on failure.
      if (end == FileEnd::Stopped) break;
      if (end != FileEnd::Done) {
        error = true;
        if (end == FileEnd::Aborted) break;
      }
      if (!CloseXvfFile(run)) {
        RunMessage("Can't write to output file.  Disk full?");
        error = true;
        break;
      }
      if (end == FileEnd::Done) plat::Trace("Process XVF file complete.\n");
    }
  }

  // End: an empty grey bar, the files closed, the buffer released.
  showText = 0;
  CMstProcessThread::DrawProgressBar(kProgressSetUp, reinterpret_cast<std::intptr_t>(bar), &showText);
  CMstProcessThread::DrawProgressBar(kProgressDraw, 0, nullptr);
  if (!error && run.xvfFile.isOpen() && !CloseXvfFile(run)) {
    RunMessage("Can't write to output file.  Disk full?");
    error = true;
  }
  if (error) thread->stop = 1;
  // Comes before SetRunning(0), since a waiting thread may reuse the parameters as soon as it sees
  // 0.
  thread->EndRunCleanup();

  // Both are read beforehand, so the worker touches nothing of the object once a waiter may go on.
  const UINT finished = thread->messages[2];
  const HWND window = thread->mainWindow;
  thread->SetRunning(0);
  PostMessage(window, finished, 0, 0);
  return 0;
}

}  // namespace sonvert
