// Font and colour statics on a real static control: what they paint into
// the control's screen image, their blink timers and the posts they make.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/color_static.h"
#include "gui/tests/gui_test_support.h"
#include "platform/gdi/colour.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/gdi/window_dc.h"
#include "platform/ui/controls.h"
#include "platform/ui/window_look.h"

namespace {

using guitest::CountPixels;
using guitest::PumpAll;
using guitest::ScreenPixel;

// The tests compare pixels for exact equality, so these colours must stay distinct from one
// another. A sum of text and background pixels would otherwise count some pixels twice.
constexpr COLORREF kDarkBlue = RGB(0, 0, 150);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 200, 0);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// Opens the members that the tests look at.
class TestColorStatic : public CColorStatic {
 public:
  using CColorStatic::m_brBk;
  using CColorStatic::m_brBlinkBk;
  using CColorStatic::m_font;
  using CColorStatic::m_lf;
  using CColorStatic::m_nTimerId;
  using CColorStatic::m_pOrigFont;
};

// A child window takes its id through the menu argument, which is what lets SubclassDlgItem find
// it again. The default 160 x 30 gives 4800 pixels with the last one at (159, 29); the tests
// depend on both figures.
HWND MakeStatic(HWND parent, int id, const char* text, int x = 10, int y = 10, int width = 160, int height = 30,
                DWORD type = SS_CENTER) {
  return CreateWindowEx(0, WC_STATIC, text, WS_CHILD | WS_VISIBLE | type, x, y, width, height, parent,
                        reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
}

// Draws straight into the window's context without invalidating anything, so the colour lasts only
// until the window next paints itself.
void Fill(HWND hwnd, COLORREF colour) {
  HDC dc = GetDC(hwnd);
  HBRUSH brush = CreateSolidBrush(colour);
  RECT rect{};
  GetClientRect(hwnd, &rect);
  FillRect(dc, &rect, brush);
  // FillRect uses the brush without selecting it, so it can be deleted while the context is still
  // held.
  DeleteObject(brush);
  ReleaseDC(hwnd, dc);
}

// Rows of the screen image that hold the colour.
int RowsWith(HWND hwnd, COLORREF colour) {
  RECT rect{};
  GetClientRect(hwnd, &rect);
  int rows = 0;
  for (int y = 0; y < rect.bottom; ++y)
    for (int x = 0; x < rect.right; ++x)
      if (ScreenPixel(hwnd, x, y) == colour) {
        // One match is enough: each row counts once however many of its pixels hold the colour.
        ++rows;
        break;
      }
  return rows;
}

// SetUp makes a bare static with no object bound to it. A test calls Attach before it uses
// control_. Members are destroyed in reverse order, so control_ is gone before parent_ is.
class ColorStaticTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hwnd_ = MakeStatic(parent_.hwnd(), 1025, "Input Files");
    ASSERT_NE(hwnd_, nullptr);
  }
  void Attach() {
    // A failed ASSERT in a helper returns from the helper only, so the calling test would carry on
    // with an unbound control.
    ASSERT_TRUE(control_.SubclassDlgItem(1025, parent_.hwnd()));
    // Plain pixels: glyphs in exactly the text colour.
    control_.Font_SetQuality(NONANTIALIASED_QUALITY);
    // The font change has to be painted before a test reads the screen image.
    PumpAll();
  }

  guitest::RecordingWindow parent_;
  HWND hwnd_ = nullptr;
  TestColorStatic control_;
};

TEST_F(ColorStaticTest, PaintsTextInItsColoursOverItsBackground) {
  Attach();
  // The corner lies clear of the centred text, so it shows the background alone.
  EXPECT_EQ(ScreenPixel(hwnd_, 1, 1), GetSysColor(COLOR_BTNFACE));
  EXPECT_GT(CountPixels(hwnd_, GetSysColor(COLOR_BTNTEXT)), 20);

  control_.SetBkColor(kDarkBlue);
  control_.SetTextColor(kWhite);
  PumpAll();
  EXPECT_EQ(control_.GetBkColor(), kDarkBlue);
  EXPECT_EQ(control_.GetTextColor(), kWhite);
  EXPECT_EQ(ScreenPixel(hwnd_, 1, 1), kDarkBlue);
  EXPECT_EQ(ScreenPixel(hwnd_, 159, 29), kDarkBlue);
  const int white = CountPixels(hwnd_, kWhite);
  EXPECT_GT(white, 20);
  // Text and background together must cover the whole control. Smoothed glyph edges would add
  // blended colours and leave the sum short of 4800, hence the quality chosen in Attach.
  EXPECT_EQ(CountPixels(hwnd_, kDarkBlue) + white, 160 * 30);

  // The same colour again keeps the brush. (A context holds the brush, so
  // that a new one could not take over its address.)
  const HGDIOBJ brush = control_.m_brBk.m_hObject;
  HDC holder = CreateCompatibleDC(nullptr);
  SelectObject(holder, brush);
  control_.SetBkColor(kDarkBlue);
  EXPECT_EQ(control_.m_brBk.m_hObject, brush);
  control_.SetBkColor(kRed);
  EXPECT_NE(control_.m_brBk.m_hObject, brush);
  // The brush is read back because a changed handle alone would not prove that the new brush is
  // red.
  LOGBRUSH red{};
  ASSERT_GT(GetObject(control_.m_brBk.m_hObject, sizeof red, &red), 0);
  EXPECT_EQ(red.lbColor, kRed);
  DeleteDC(holder);

  // A new text repaints.
  control_.SetBkColor(kDarkBlue);
  PumpAll();
  SetWindowText(hwnd_, "");
  PumpAll();
  // With no text left, all 4800 pixels are background; any remaining glyph pixel would lower the
  // count.
  EXPECT_EQ(CountPixels(hwnd_, kDarkBlue), 160 * 30);
}

// Real colours are set first, so the system colours can only come from the all-ones calls and not
// from the control's starting state. The getters must return the resolved colour, not the all-ones
// value.
TEST_F(ColorStaticTest, AllOnesStandsForTheSystemColours) {
  Attach();
  control_.SetTextColor(kRed);
  control_.SetBkColor(kGreen);
  control_.SetTextColor(0xFFFFFFFF);
  control_.SetBkColor(0xFFFFFFFF);
  EXPECT_EQ(control_.GetTextColor(), GetSysColor(COLOR_BTNTEXT));
  EXPECT_EQ(control_.GetBkColor(), GetSysColor(COLOR_BTNFACE));
  PumpAll();
  EXPECT_EQ(ScreenPixel(hwnd_, 1, 1), GetSysColor(COLOR_BTNFACE));
}

TEST_F(ColorStaticTest, TransparentControlShowsItsParentBehindItsText) {
  Attach();
  control_.SetTextColor(kRed);
  control_.SetBkColor(kDarkBlue);
  // The parent's pixels: green, with a yellow block under the control's
  // left end (the control sits at 10, 10).
  Fill(parent_.hwnd(), kGreen);
  HDC parentDc = GetDC(parent_.hwnd());
  HBRUSH yellow = CreateSolidBrush(kYellow);
  // The right and bottom edges are exclusive and the coordinates are the parent's. Less the
  // control's origin of (10, 10), the block covers control columns 0 to 9 and rows 0 to 29. So (9,
  // 29) is yellow and (10, 0) is already green.
  const RECT block{10, 10, 20, 40};
  FillRect(parentDc, &block, yellow);
  DeleteObject(yellow);
  ReleaseDC(parent_.hwnd(), parentDc);

  // The parent's pixels have to be in place by now, since the control shows them as its own
  // background.
  control_.SetTransparent(true);
  EXPECT_TRUE(control_.IsTransparent());
  PumpAll();
  EXPECT_EQ(ScreenPixel(hwnd_, 0, 0), kYellow);
  EXPECT_EQ(ScreenPixel(hwnd_, 9, 29), kYellow);
  EXPECT_EQ(ScreenPixel(hwnd_, 10, 0), kGreen);
  EXPECT_EQ(ScreenPixel(hwnd_, 159, 29), kGreen);
  const int red = CountPixels(hwnd_, kRed);
  EXPECT_GT(red, 20);
  // The dark blue set earlier must not appear anywhere: green, yellow and red alone account for
  // all 4800 pixels.
  EXPECT_EQ(CountPixels(hwnd_, kGreen) + CountPixels(hwnd_, kYellow) + red, 160 * 30);

  HDC hdc = GetDC(hwnd_);
  CDC dc(hdc);
  // The control offers no brush of its own here, yet it still has to set up the context, which the
  // next two checks read back: transparent text mode and its own text colour.
  EXPECT_EQ(control_.CtlColor(&dc, 6 /* static */), nullptr);
  EXPECT_EQ(GetBkMode(hdc), TRANSPARENT);
  EXPECT_EQ(GetTextColor(hdc), kRed);
  // A nonzero answer says that the erasing is done, so no background brush is painted over the
  // parent's pixels.
  EXPECT_EQ(SendMessage(hwnd_, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0), TRUE);
  ReleaseDC(hwnd_, hdc);

  control_.SetTransparent(false);
  PumpAll();
  // The background colour survives the transparent phase and needs no second SetBkColor.
  EXPECT_EQ(ScreenPixel(hwnd_, 1, 1), kDarkBlue);
}

TEST(FontStatic, PlainControlTakesItsColoursFromItsParent) {
  guitest::RecordingWindow parent;
  HWND hwnd = MakeStatic(parent.hwnd(), 7, "Slant Correction");
  CFontStatic control;
  ASSERT_TRUE(control.SubclassWindow(hwnd));
  control.Font_SetQuality(NONANTIALIASED_QUALITY);
  PumpAll();
  // Without an answer: black text over what lies behind.
  const COLORREF background = plat::HostBackgroundColor(parent.hwnd());
  ASSERT_NE(background, CLR_INVALID);
  EXPECT_EQ(ScreenPixel(hwnd, 1, 1), background);
  const int black = CountPixels(hwnd, kBlack);
  EXPECT_GT(black, 20);
  EXPECT_EQ(CountPixels(hwnd, background) + black, 160 * 30);

  // A parent that answers the colour request colours the control.
  HBRUSH brush = CreateSolidBrush(kDarkBlue);
  // 0x0138 is WM_CTLCOLORSTATIC: wParam carries the context to colour and lParam the control that
  // asks. The handler leaves text colours in the context and returns the brush for the background.
  // Other messages and other controls get false.
  parent.answer = [&](UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message != 0x0138 || reinterpret_cast<HWND>(lParam) != hwnd) return false;
    SetTextColor(reinterpret_cast<HDC>(wParam), kYellow);
    SetBkColor(reinterpret_cast<HDC>(wParam), kDarkBlue);
    *result = reinterpret_cast<LRESULT>(brush);
    return true;
  };
  // Setting the handler does not touch the control, so a repaint has to be requested before the
  // new colours can show.
  control.Invalidate();
  PumpAll();
  EXPECT_EQ(ScreenPixel(hwnd, 1, 1), kDarkBlue);
  EXPECT_EQ(CountPixels(hwnd, kDarkBlue) + CountPixels(hwnd, kYellow), 160 * 30);
  EXPECT_GT(CountPixels(hwnd, kYellow), 20);
  // The handler holds hwnd and brush by reference, so it is removed before either is destroyed.
  // The brush goes last, once no window can paint with it.
  parent.answer = nullptr;
  DestroyWindow(hwnd);
  DeleteObject(brush);
}

TEST_F(ColorStaticTest, BlinksChangeColoursOnTheirTimerAndNotify) {
  Attach();
  control_.SetBkColor(kDarkBlue);
  control_.SetBlinkTextColors(kRed, kYellow);
  control_.SetBlinkBkColors(kBlack, kGreen);
  // The null target goes first, so the call below also has to replace an earlier target. Posts
  // then reach parent_, whose handle the CWnd merely borrows.
  control_.EnableNotify(nullptr, WM_USER + 5);
  CWnd notified;
  notified.Attach(parent_.hwnd());
  control_.EnableNotify(&notified, WM_USER + 5);

  // A period far off, so that only the ticks sent here count.
  control_.StartTextBlink(1, 100000);
  EXPECT_EQ(control_.m_nTimerId, 1u);
  PumpAll();
  // A blink starts with the first of its two colours, before any tick. The background stays plain
  // although its blink colours are set, because its own blink is not running.
  EXPECT_GT(CountPixels(hwnd_, kRed), 20);
  EXPECT_EQ(ScreenPixel(hwnd_, 1, 1), kDarkBlue);

  // A post goes with every second change, beginning with the first: tick 1 turns yellow and posts,
  // tick 2 turns red silently, tick 3 posts again and tick 4 does not. The counts are therefore 1,
  // 1, 2, 2.
  const std::vector<std::pair<COLORREF, size_t>> ticks = {{kYellow, 1}, {kRed, 1}, {kYellow, 2}, {kRed, 2}};
  for (const auto& [colour, posts] : ticks) {
    SendMessage(hwnd_, WM_TIMER, 1, 0);
    // Pumping does two jobs here: it paints the changed colour and delivers the posted
    // notification.
    PumpAll();
    EXPECT_GT(CountPixels(hwnd_, colour), 20);
    EXPECT_EQ(parent_.received(WM_USER + 5).size(), posts);
  }
  for (const guitest::Received& r : parent_.received(WM_USER + 5)) {
    // The id in wParam is how a parent with several blinking controls tells them apart; the timer
    // test below sorts its posts by it.
    EXPECT_EQ(r.wParam, 1025u);
    EXPECT_EQ(r.lParam, 0);
  }

  // Another timer's tick changes nothing.
  SendMessage(hwnd_, WM_TIMER, 7, 0);
  PumpAll();
  EXPECT_GT(CountPixels(hwnd_, kRed), 20);

  // The background blink: the text blink stays on but its timer is gone.
  control_.StartBkBlink(1, 100000);
  PumpAll();
  EXPECT_EQ(ScreenPixel(hwnd_, 1, 1), kBlack);
  SendMessage(hwnd_, WM_TIMER, 1, 0);
  PumpAll();
  EXPECT_EQ(ScreenPixel(hwnd_, 1, 1), kGreen);
  EXPECT_GT(CountPixels(hwnd_, kYellow), 20);  // both change on the shared timer

  // Mode 2 stops a blink; its colours go back to the plain ones.
  control_.StartTextBlink(2, 0);
  // Stopping the text blink clears the one shared timer id even though the background blink is
  // still on. The next call ends that one as well.
  EXPECT_EQ(control_.m_nTimerId, 0u);
  control_.StartBkBlink(0, 0);
  PumpAll();
  EXPECT_EQ(ScreenPixel(hwnd_, 1, 1), kDarkBlue);
  EXPECT_GT(CountPixels(hwnd_, control_.GetTextColor()), 20);
  // The count is taken after both blinks have stopped, so the stray tick below must leave it
  // unchanged.
  const size_t posts = parent_.received(WM_USER + 5).size();
  SendMessage(hwnd_, WM_TIMER, 1, 0);
  PumpAll();
  EXPECT_EQ(parent_.received(WM_USER + 5).size(), posts);
  // The CWnd lets go of the handle before it is destroyed, since the window belongs to parent_.
  notified.Detach();
}

TEST(ColorStaticTimers, BlinkPeriodsFollowTheSpeed) {
  guitest::RecordingWindow parent(600, 400);
  CWnd notified;
  notified.Attach(parent.hwnd());
  struct Blink {
    bool text;
    unsigned speed;
    int periodMs;
  };
  // Speeds 0, 1 and 2 select presets that differ by kind: speed 2 means 50 ms for text but 500 ms
  // for the background. The text speed of 300 is taken as the period itself.
  const Blink blinks[] = {{true, 2, 50},    {true, 1, 100},  {true, 300, 300}, {true, 0, 500},
                          {false, 2, 500}, {false, 1, 1000}, {false, 0, 2000}};
  // The windows are bound to their objects, so the objects must not move. Holding pointers keeps
  // each address fixed while the vector grows.
  std::vector<std::unique_ptr<CColorStatic>> controls;
  // Taken before the first timer starts, so every measured wait is at least the true one and the
  // lower bounds below hold on a slow machine too.
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 7; ++i) {
    HWND hwnd = MakeStatic(parent.hwnd(), 100 + i, "x", 0, 40 * i, 50, 30);
    auto control = std::make_unique<CColorStatic>();
    ASSERT_TRUE(control->SubclassWindow(hwnd));
    control->EnableNotify(&notified, WM_USER + 5);
    if (blinks[i].text)
      control->StartTextBlink(1, blinks[i].speed);
    else
      control->StartBkBlink(1, blinks[i].speed);
    controls.push_back(std::move(control));
  }
  // The clock is cut to 32 bits to match the messages' times. The differences below are taken in
  // unsigned arithmetic, so they stay right if the counter wraps during the test.
  const DWORD startMs = static_cast<DWORD>(
      std::chrono::duration_cast<std::chrono::milliseconds>(start.time_since_epoch()).count());

  // Each blink notifies on its first change, one period after its start.
  ASSERT_TRUE(guitest::PumpUntil([&] {
    std::map<WPARAM, int> seen;
    for (const auto& r : parent.received(WM_USER + 5)) seen[r.wParam]++;
    // Posts are keyed by control id, so seven keys mean that every control has notified at least
    // once. The slowest needs 2000 ms.
    return seen.size() == 7;
  }));
  std::vector<WPARAM> order;
  std::map<WPARAM, DWORD> first;
  std::map<WPARAM, std::vector<DWORD>> all;
  for (const auto& r : parent.received(WM_USER + 5)) {
    // Only a control's first post sets its start time and its place in the order; all its posts
    // are kept for the interval check.
    if (!first.count(r.wParam)) {
      first[r.wParam] = r.time;
      order.push_back(r.wParam);
    }
    all[r.wParam].push_back(r.time);
  }
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    // Two milliseconds of slack allow for rounding in the times. No upper limit is checked, as a
    // busy machine may deliver a tick late.
    EXPECT_GE(static_cast<int>(first[100 + i] - startMs), blinks[i].periodMs - 2);
  }
  // Shorter periods come first (the two of 500 ms in either order).
  for (size_t k = 1; k < order.size(); ++k)
    EXPECT_LE(blinks[order[k - 1] - 100].periodMs, blinks[order[k] - 100].periodMs);
  // The fastest blink notifies on every second change: notification k
  // comes with change 2k + 1, no earlier than (2k + 1) x 50 ms.
  const std::vector<DWORD>& fast = all[100];
  // The fastest blink posts about every 100 ms, so some twenty posts are due before the 2000 ms
  // blink is first heard. Five leaves wide room. Post 0 is due at 50 ms, post 1 at 150 ms and post
  // 4 at 450 ms.
  ASSERT_GE(fast.size(), 5u);
  for (size_t k = 0; k < fast.size(); ++k)
    EXPECT_GE(static_cast<int>(fast[k] - startMs), static_cast<int>(2 * k + 1) * 50 - 2) << k;
  notified.Detach();
}

TEST_F(ColorStaticTest, DestroyStopsTheTimerAndReleasesTheWindow) {
  Attach();
  CWnd notified;
  notified.Attach(parent_.hwnd());
  control_.EnableNotify(&notified, WM_USER + 5);
  control_.StartTextBlink(1, 2);
  // Waiting for a real post proves that the timer is running; without it the silence checked after
  // the destruction would prove nothing.
  ASSERT_TRUE(guitest::PumpUntil([&] { return !parent_.received(WM_USER + 5).empty(); }));
  EXPECT_TRUE(control_.DestroyWindow());
  EXPECT_EQ(control_.m_hWnd, nullptr);
  // The old handle value serves only as a lookup key here: the map from windows to objects must no
  // longer hold it.
  EXPECT_EQ(CWnd::FromHandlePermanent(hwnd_), nullptr);
  EXPECT_EQ(control_.m_nTimerId, 0u);
  EXPECT_EQ(control_.m_brBk.m_hObject, nullptr);
  EXPECT_EQ(control_.m_brBlinkBk[0].m_hObject, nullptr);
  const size_t posts = parent_.received(WM_USER + 5).size();
  // The condition is never true, so this pumps for the full 150 ms. That is three 50 ms periods,
  // in which a surviving timer would have posted again.
  guitest::PumpUntil([] { return false; }, 150);
  EXPECT_EQ(parent_.received(WM_USER + 5).size(), posts);
  notified.Detach();
}

// ---- fonts ----------------------------------------------------------------------------

// A control that reports a dialog font, as a dialog's static does.
LRESULT FontedProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Built on the first message and shared by every window of the class, so WM_GETFONT keeps
  // returning the same handle.
  static HFONT font = [] {
    LOGFONT lf{};
    lf.lfHeight = -11;
    lf.lfWeight = FW_BOLD;
    lf.lfItalic = 1;
    std::strcpy(lf.lfFaceName, "MS Sans Serif");
    return CreateFontIndirect(&lf);
  }();
  if (message == WM_GETFONT) return reinterpret_cast<LRESULT>(font);
  return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST(FontStatic, TakesTheControlsFontAtTwelvePixels) {
  // Registered once per process, because registering the same class name again fails when the test
  // is repeated.
  static const bool registered = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = &FontedProc;
    wc.lpszClassName = "GuiTestFontedControl";
    return RegisterClass(&wc) != 0;
  }();
  ASSERT_TRUE(registered);
  guitest::RecordingWindow parent;
  HWND hwnd = CreateWindowEx(0, "GuiTestFontedControl", "Title", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20,
                             parent.hwnd(), nullptr, nullptr, nullptr);
  TestColorStatic control;
  ASSERT_TRUE(control.SubclassWindow(hwnd));
  ASSERT_NE(control.m_pOrigFont, nullptr);
  EXPECT_STREQ(control.m_lf.lfFaceName, "MS Sans Serif");
  EXPECT_EQ(control.m_lf.lfWeight, FW_BOLD);
  EXPECT_EQ(control.m_lf.lfItalic, 1);
  // Face, weight and slant come from the control's own font, but its height of -11 is replaced by
  // -12.
  EXPECT_EQ(control.m_lf.lfHeight, -12);

  // The control now reports the new font, 12 pixels high.
  HFONT font = control.GetFont();
  // FontedProc answers WM_GETFONT with its own font, so this result shows that the subclassed
  // control answers the request first.
  EXPECT_EQ(font, static_cast<HFONT>(control.m_font));
  LOGFONT given{};
  ASSERT_GT(GetObject(font, sizeof given, &given), 0);
  EXPECT_EQ(given.lfHeight, -12);
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, font);
  TEXTMETRIC tm{};
  ASSERT_TRUE(GetTextMetrics(dc, &tm));
  // A negative lfHeight asks for the character height without internal leading, so the leading is
  // taken off the cell height before comparing with 12.
  EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 12);
  DeleteDC(dc);

  // A changed field gives the control a font built anew.
  control.Font_SetWeight(FW_NORMAL);
  EXPECT_EQ(control.GetFont(), static_cast<HFONT>(control.m_font));
  ASSERT_GT(GetObject(control.GetFont(), sizeof given, &given), 0);
  EXPECT_EQ(given.lfWeight, FW_NORMAL);
  EXPECT_EQ(given.lfHeight, -12);
  DestroyWindow(hwnd);
}

TEST_F(ColorStaticTest, FieldSettersStoreWholeValuesAndRebuildOnRequest) {
  Attach();
  EXPECT_EQ(control_.m_pOrigFont, nullptr);  // the platform's static reports no font
  EXPECT_EQ(control_.Font_GetLogFont(), &control_.m_lf);
  EXPECT_EQ(control_.m_lf.lfHeight, -12);

  // The false argument stores a field without rebuilding the font. The fields get unlike values,
  // so a setter that wrote to the wrong one would show.
  control_.Font_SetCharSet(0xEE, false);
  control_.Font_SetOutPrecision(OUT_TT_PRECIS, false);
  control_.Font_SetClipPrecision(CLIP_LH_ANGLES, false);
  control_.Font_SetPitchAndFamily(VARIABLE_PITCH | FF_SWISS, false);
  control_.Font_SetItalic(true, false);
  control_.Font_SetUnderline(true, false);
  control_.Font_SetStrikeOut(false, false);
  control_.Font_SetWidth(7, false);
  control_.Font_SetEscapement(900, false);
  control_.Font_SetOrientation(900, false);
  control_.Font_SetFaceName("A face name that is far longer than the field", false);
  // A reference, not a copy: it reads whatever the setters have stored in the control.
  const LOGFONT& lf = control_.m_lf;
  EXPECT_EQ(lf.lfCharSet, 0xEE);
  EXPECT_EQ(lf.lfOutPrecision, OUT_TT_PRECIS);
  EXPECT_EQ(lf.lfClipPrecision, CLIP_LH_ANGLES);
  EXPECT_EQ(lf.lfPitchAndFamily, VARIABLE_PITCH | FF_SWISS);
  // No setter above touched the quality; it is still the one from Attach, so the other setters
  // leave it alone.
  EXPECT_EQ(lf.lfQuality, NONANTIALIASED_QUALITY);
  EXPECT_EQ(lf.lfItalic, 1);
  EXPECT_EQ(lf.lfUnderline, 1);
  EXPECT_EQ(lf.lfStrikeOut, 0);
  EXPECT_EQ(lf.lfWidth, 7);
  EXPECT_EQ(lf.lfEscapement, 900);
  EXPECT_EQ(lf.lfOrientation, 900);
  // The field holds 32 characters including the terminator, so 31 of the name remain.
  EXPECT_EQ(std::string(lf.lfFaceName), std::string("A face name that is far longer than the field").substr(0, 31));

  // Without redraw the control keeps its font; with it the font is new.
  LOGFONT shown{};
  const HFONT before = control_.GetFont();
  control_.Font_SetHeight(-24, false);
  EXPECT_EQ(control_.GetFont(), before);
  // The copy carries the height of -24 that was stored without a rebuild. Finding -24 in the
  // control's font afterwards shows that the stored height took effect.
  LOGFONT replacement = control_.m_lf;
  // 900 tenths of a degree would turn the text upright, so the rotation is cleared before this
  // font is shown.
  replacement.lfEscapement = 0;
  replacement.lfOrientation = 0;
  replacement.lfUnderline = 0;
  std::strcpy(replacement.lfFaceName, "Arial");
  control_.Font_SetLogFont(&replacement, true);
  ASSERT_GT(GetObject(control_.GetFont(), sizeof shown, &shown), 0);
  EXPECT_EQ(shown.lfHeight, -24);
  EXPECT_STREQ(shown.lfFaceName, "Arial");
}

TEST_F(ColorStaticTest, TextHeightFollowsTheFont) {
  Attach();
  control_.SetTextColor(kRed);
  PumpAll();
  const int small = RowsWith(hwnd_, kRed);
  control_.Font_SetHeight(-24);
  PumpAll();
  const int large = RowsWith(hwnd_, kRed);
  EXPECT_GE(small, 6);
  // The height doubles from 12 to 24, but whole pixel rows do not scale exactly, so half as much
  // again is enough: 9 rows must become at least 13.
  EXPECT_GE(large, small * 3 / 2);
}

}  // namespace
