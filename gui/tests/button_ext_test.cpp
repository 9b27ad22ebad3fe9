// The flat button on a real button: its borders, colours and icon placed by
// state, when it repaints as the pointer comes and goes, clicks, cursor and
// tool tip, and the parent's background in transparent mode.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/button_ext.h"
#include "gui/tests/gui_test_support.h"
#include "platform/base/strtable.h"
#include "platform/gdi/colour.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/gui_app.h"
#include "platform/gdi/icon.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/window_dc.h"
#include "platform/messages/capture.h"
#include "platform/ui/controls.h"
#include "platform/ui/window_paint.h"

namespace {

using guitest::CountPixels;
using guitest::PumpAll;
using guitest::ScreenPixel;

constexpr int kW = 100, kH = 40;
constexpr int kGreenIcon = 7001, kBlueIcon = 7002, kCursor = 7010, kTipText = 7020;
constexpr COLORREF kIdleBg = RGB(220, 220, 180), kHotBg = RGB(180, 220, 250);
constexpr COLORREF kIdleFg = RGB(120, 0, 0), kHotFg = RGB(0, 0, 140);
constexpr COLORREF kGreen = RGB(0, 200, 0), kBlue = RGB(0, 0, 255);

QImage Solid(int w, int h, QRgb colour) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(colour);
  return image;
}

// Registers icons and cursor during static initialisation, before a test asks for them by number.
const bool g_resources = [] {
  plat::RegisterIconResource(nullptr, kGreenIcon, Solid(32, 32, qRgb(0, 200, 0)));
  plat::RegisterIconResource(nullptr, kBlueIcon, Solid(32, 32, qRgb(0, 0, 255)));
  plat::RegisterCursorResource(nullptr, kCursor, Solid(16, 16, qRgb(1, 2, 3)), POINT{2, 2});
  return true;
}();
const plat::StringEntry kStrings[] = {{kTipText, "Go there"}};
KRV_STRING_TABLE(kStrings);

// The button with its paints counted and its inner state readable.
class ProbeButton : public CButtonExt {
 public:
  int draws = 0;
  BOOL Hot() const { return m_bMouseOnButton; }
  BYTE IconWidth() const { return m_cxIcon; }
  BYTE IconHeight() const { return m_cyIcon; }
  int Tools() const { return m_ToolTip.GetToolCount(); }
  HWND Tip() const { return m_ToolTip.m_hWnd; }

 protected:
  void DrawItem(DRAWITEMSTRUCT* draw) override {
    // Counts each paint request that reaches the button, then leaves the drawing to the real
    // class.
    ++draws;
    CButtonExt::DrawItem(draw);
  }
};

class ButtonExtTest : public ::testing::Test {
 protected:
  void SetUp() override { Make(BS_PUSHBUTTON, ""); }
  // A hot button holds the mouse capture. Letting it go here keeps it from reaching into the next
  // test.
  void TearDown() override { ReleaseCapture(); }

  // May be called again within a test to get a button of another style. The old window is
  // destroyed while its button object still lives, since that object handles the window's
  // messages. The new object starts with its own default settings.
  void Make(DWORD type, const char* caption) {
    if (hwnd_) DestroyWindow(hwnd_);
    button_ = std::make_unique<ProbeButton>();
    hwnd_ = CreateWindowEx(0, WC_BUTTON, caption, WS_CHILD | WS_VISIBLE | type, 10, 10, kW, kH, parent_.hwnd(),
                           reinterpret_cast<HMENU>(std::intptr_t{300}), nullptr, nullptr);
    ASSERT_NE(hwnd_, nullptr);
    ASSERT_TRUE(button_->SubclassWindow(hwnd_));
    // The colours are set with repainting off, so the single Repainted at the end shows all four
    // together.
    button_->SetInactiveBgColor(kIdleBg, FALSE);
    button_->SetActiveBgColor(kHotBg, FALSE);
    button_->SetInactiveFgColor(kIdleFg, FALSE);
    button_->SetActiveFgColor(kHotFg, FALSE);
    Repainted();
  }
  // Invalidates the button and waits for its paint.
  void Repainted() {
    // Waits for a count above the one taken beforehand, then empties the queue so that a late
    // paint cannot disturb a later count. A failed ASSERT leaves only this helper, not the calling
    // test.
    const int before = button_->draws;
    InvalidateRect(hwnd_, nullptr, TRUE);
    ASSERT_TRUE(guitest::PumpUntil([&] { return button_->draws > before; }));
    PumpAll();
  }
  // The pointer comes over the button, as the user's mouse would move it.
  void Enter() {
    SetFocus(parent_.hwnd());
    // Activation may come through the queue, so the move is sent only once there is an active
    // window. The final check makes sure that the button really turned hot.
    ASSERT_TRUE(guitest::PumpUntil([] { return GetActiveWindow() != nullptr; }));
    SendMessage(hwnd_, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    PumpAll();
    ASSERT_TRUE(button_->Hot());
  }
  void Leave() {
    // The x of 130 lies beyond the right edge. The hot button has the capture, so with a real
    // mouse too it receives moves outside its own area, and from such a move it learns that the
    // pointer has left.
    SendMessage(hwnd_, WM_MOUSEMOVE, 0, MAKELPARAM(kW + 30, 5));
    PumpAll();
  }
  void Press(bool down) {
    // Changes the pressed state directly, without a mouse message and so without a click or a
    // capture.
    SendMessage(hwnd_, BM_SETSTATE, down ? TRUE : FALSE, 0);
    PumpAll();
  }
  std::vector<WORD> Clicks() const {
    std::vector<WORD> codes;
    // The low word of wParam is the control's number, 300 as given in Make, and the high word is
    // the notification code.
    for (const auto& r : parent_.received(WM_COMMAND))
      if (LOWORD(r.wParam) == 300) codes.push_back(HIWORD(r.wParam));
    return codes;
  }

  // Declared first and therefore destroyed last, after the button object that sits on its child
  // window.
  guitest::RecordingWindow parent_{300, 200};
  std::unique_ptr<ProbeButton> button_;
  HWND hwnd_ = nullptr;
};

struct Pixel {
  int x, y;
  COLORREF colour;
};

// One state, the pixels the border rules give for a 100 x 40 button.
struct BorderCase {
  const char* name;
  DWORD type;
  bool flat;
  bool drawBorder;
  bool hot;
  // Pressed alone also brings the hot background, so these cases expect kHotBg although hot is
  // false.
  bool pressed;
  std::vector<Pixel> pixels;
};

// A function rather than a constant table, because the system colours are read when it runs. The
// last column is 99 and the last row 39. On a raised flat button the shadow takes the bottom left
// and top right corners. The black frame of a default button pushes the raised edge one pixel
// inwards: the highlight moves from column 0 to 1 and the dark edge from 99 to 98.
std::vector<BorderCase> BorderCases() {
  const COLORREF hi = GetSysColor(COLOR_BTNHILIGHT), sh = GetSysColor(COLOR_BTNSHADOW);
  const COLORREF light = GetSysColor(COLOR_3DLIGHT), dark = GetSysColor(COLOR_3DDKSHADOW);
  return {
      {"FlatIdleHasNoBorder", BS_PUSHBUTTON, true, true, false, false,
       {{0, 0, kIdleBg}, {0, 20, kIdleBg}, {99, 39, kIdleBg}, {50, 2, kIdleBg}}},
      {"FlatHotIsRaised", BS_PUSHBUTTON, true, true, true, false,
       {{0, 0, hi}, {0, 20, hi}, {50, 0, hi}, {0, 39, sh}, {50, 39, sh}, {99, 20, sh}, {99, 0, sh}, {50, 20, kHotBg}}},
      {"FlatHotWithoutBorderOnlyChangesColour", BS_PUSHBUTTON, true, false, true, false,
       {{0, 0, kHotBg}, {99, 39, kHotBg}, {50, 20, kHotBg}}},
      {"FlatPressedIsSunken", BS_PUSHBUTTON, true, true, false, true,
       {{0, 20, sh}, {50, 0, sh}, {50, 39, hi}, {99, 20, hi}, {50, 20, kHotBg}}},
      {"FlatPressedWithoutBorder", BS_PUSHBUTTON, true, false, false, true, {{0, 20, kHotBg}, {50, 39, kHotBg}}},
      {"RaisedIdle", BS_PUSHBUTTON, false, true, false, false,
       {{0, 20, hi}, {50, 0, hi}, {1, 20, light}, {50, 1, light}, {50, 39, dark}, {99, 20, dark}, {50, 38, sh},
        {98, 20, sh}, {50, 20, kIdleBg}}},
      {"RaisedPressedIsFramed", BS_PUSHBUTTON, false, true, false, true,
       {{0, 0, sh}, {99, 39, sh}, {50, 0, sh}, {1, 1, kHotBg}, {50, 20, kHotBg}}},
      {"RaisedDefaultIsFramedInBlack", BS_DEFPUSHBUTTON, false, true, false, false,
       {{0, 0, RGB(0, 0, 0)}, {99, 39, RGB(0, 0, 0)}, {1, 20, hi}, {2, 20, light}, {98, 20, dark}, {97, 20, sh}}},
      {"FlatDefaultHasNoBlackFrame", BS_DEFPUSHBUTTON, true, true, false, false, {{0, 0, kIdleBg}, {99, 39, kIdleBg}}},
  };
}

class ButtonBorders : public ButtonExtTest, public ::testing::WithParamInterface<BorderCase> {};

TEST_P(ButtonBorders, PixelsFollowTheState) {
  const BorderCase& c = GetParam();
  // Makes a new button of the case's style, which also drops the settings of the one from SetUp.
  Make(c.type, "");
  button_->SetShowText(FALSE);
  button_->SetFlat(c.flat ? TRUE : FALSE);
  button_->DrawBorder(c.drawBorder ? TRUE : FALSE);
  Repainted();
  // Enter and Press pump the queue themselves, so the pixels below already show the new state.
  if (c.hot) Enter();
  if (c.pressed) Press(true);
  for (const Pixel& p : c.pixels)
    EXPECT_EQ(ScreenPixel(hwnd_, p.x, p.y), p.colour) << p.x << "," << p.y;
  if (c.pressed) Press(false);
}

// The case's name becomes the test's name, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(States, ButtonBorders, ::testing::ValuesIn(BorderCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Subclassing replaces the button's type bits with BS_OWNERDRAW. The default style would be lost
// with them, so the button object has to remember it.
TEST_F(ButtonExtTest, BecomesOwnerDrawnAndRemembersTheDefaultStyle) {
  EXPECT_EQ(GetWindowLong(hwnd_, GWL_STYLE) & BS_TYPEMASK, static_cast<LONG>(BS_OWNERDRAW));
  EXPECT_FALSE(button_->GetDefault());
  Make(BS_DEFPUSHBUTTON, "OK");
  EXPECT_TRUE(button_->GetDefault());
  EXPECT_EQ(GetWindowLong(hwnd_, GWL_STYLE) & BS_TYPEMASK, static_cast<LONG>(BS_OWNERDRAW));
}

TEST_F(ButtonExtTest, RepaintsOncePerHoverChangeAndNeverForMovesInside) {
  const int start = button_->draws;
  Enter();
  PumpAll();
  EXPECT_EQ(button_->draws, start + 1);
  // The capture is what lets the button notice the pointer leaving, so it has to last exactly as
  // long as the hover.
  EXPECT_EQ(GetCapture(), hwnd_);
  // All inside the button, up to its last column, 99. None of them changes the state, so none may
  // cause a paint.
  for (int x : {6, 30, 60, 99}) SendMessage(hwnd_, WM_MOUSEMOVE, 0, MAKELPARAM(x, 20));
  PumpAll();
  EXPECT_EQ(button_->draws, start + 1);
  Leave();
  EXPECT_EQ(button_->draws, start + 2);
  EXPECT_FALSE(button_->Hot());
  EXPECT_EQ(GetCapture(), nullptr);
  // Not flat: never hot, never repainted by the pointer.
  button_->SetFlat(FALSE);
  // Takes in the repaint from SetFlat first, so that the count below can change only through the
  // pointer.
  PumpAll();
  const int flatOff = button_->draws;
  SendMessage(hwnd_, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  PumpAll();
  EXPECT_FALSE(button_->Hot());
  EXPECT_EQ(button_->draws, flatOff);
}

TEST_F(ButtonExtTest, LosingTheFocusOrTheCaptureEndsTheHotLook) {
  Enter();
  // Sends only the message: the hot look has to end through the button's handler, with no pointer
  // move to help.
  SendMessage(hwnd_, WM_KILLFOCUS, 0, 0);
  PumpAll();
  EXPECT_FALSE(button_->Hot());
  EXPECT_EQ(ScreenPixel(hwnd_, 50, 20), kIdleBg);
  // Starts the second half without a capture, whether or not losing the focus has already let it
  // go.
  ReleaseCapture();
  Enter();
  const int before = button_->draws;
  ReleaseCapture();  // the capture goes; the hot state stays until the next move
  PumpAll();
  // Losing the capture costs one repaint but does not clear the flag, unlike losing the focus.
  EXPECT_EQ(button_->draws, before + 1);
  EXPECT_TRUE(button_->Hot());
}

TEST_F(ButtonExtTest, ADoubleClickIsTwoClicks) {
  // In a double click, WM_LBUTTONDBLCLK takes the place of the second WM_LBUTTONDOWN. The button
  // has to treat it as a press, or the second release would give no click.
  for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP})
    SendMessage(hwnd_, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(10, 10));
  PumpAll();
  EXPECT_EQ(Clicks(), (std::vector<WORD>{BN_CLICKED, BN_CLICKED}));
}

TEST_F(ButtonExtTest, ColoursSetWithoutRepaintShowAtTheNextPaint) {
  button_->SetWindowText("Go");
  Repainted();
  // Asks only whether the exact text colour occurs, because the number of such pixels depends on
  // the font.
  EXPECT_GT(CountPixels(hwnd_, kIdleFg), 0);
  const int before = button_->draws;
  constexpr COLORREF kNewHotFg = RGB(0, 130, 130);
  button_->SetActiveFgColor(kNewHotFg, FALSE);
  button_->SetActiveBgColor(kHotBg, 2);  // only exactly TRUE repaints
  PumpAll();
  EXPECT_EQ(button_->draws, before);
  EXPECT_EQ(button_->GetActiveFgColor(), kNewHotFg);
  // The hover brings the next paint, and with it the colour that was stored without a repaint.
  Enter();
  EXPECT_GT(CountPixels(hwnd_, kNewHotFg), 0);
  EXPECT_EQ(CountPixels(hwnd_, kIdleFg), 0);
}

TEST_F(ButtonExtTest, SettersRepaintAsTheyShould) {
  button_->SetAlign(1);
  const int before = button_->draws;
  button_->SetAlign(2);  // not stored, still repainted
  PumpAll();
  // The value 2 is refused and the earlier 1 stays.
  EXPECT_EQ(button_->GetAlign(), 1);
  EXPECT_EQ(button_->draws, before + 1);
  button_->DrawBorder(FALSE);
  button_->SetFlatFocus(TRUE, FALSE);
  PumpAll();
  // Neither DrawBorder nor SetFlatFocus with FALSE asks for a paint, so the count stands still
  // even after pumping.
  EXPECT_EQ(button_->draws, before + 1);
  EXPECT_TRUE(button_->GetFlatFocus());
}

// Icon 32 x 32 (hot spot 16, 16) on a 100 x 40 button: where its first and
// last pixels fall.
struct IconCase {
  const char* name;
  const char* caption;
  int align;
  bool pressed;
  POINT first;  // top-left pixel of the icon
};

// Centred means (100 - 32) / 2 = 34 and (40 - 32) / 2 = 4. A caption moves the icon to column 3
// beside it, or to row 0 above it. The alignment matters only when there is a caption.
const IconCase kIconCases[] = {
    {"AloneIsCentred", "", 0, false, {34, 4}},
    {"BesideTheCaption", "Go", 0, false, {3, 4}},
    {"AboveTheCaption", "Go", 1, false, {34, 0}},
    {"AloneAlignedAboveIsCentred", "", 1, false, {34, 4}},
    {"PressedMovesOneDownRight", "", 0, true, {35, 5}},
};

class ButtonIcons : public ButtonExtTest, public ::testing::WithParamInterface<IconCase> {};

TEST_P(ButtonIcons, Placement) {
  const IconCase& c = GetParam();
  button_->SetWindowText(c.caption);
  button_->SetAlign(c.align);
  // The first icon is for the hot state, the second for the idle one.
  button_->SetIcon(kGreenIcon, kBlueIcon);
  PumpAll();
  EXPECT_EQ(button_->IconWidth(), 32);
  EXPECT_EQ(button_->IconHeight(), 32);
  if (c.pressed) Press(true);
  const COLORREF icon = c.pressed ? kGreen : kBlue;  // pressed shows the hot icon
  EXPECT_EQ(ScreenPixel(hwnd_, c.first.x, c.first.y), icon);
  EXPECT_EQ(ScreenPixel(hwnd_, c.first.x + 31, c.first.y + 31), icon);
  // Looks one column to the left and one to the right of the icon, five rows down, to prove that
  // its width is exactly 32.
  EXPECT_NE(ScreenPixel(hwnd_, c.first.x - 1, c.first.y + 5), icon);
  EXPECT_NE(ScreenPixel(hwnd_, c.first.x + 32, c.first.y + 5), icon);
  if (c.pressed) Press(false);
}

INSTANTIATE_TEST_SUITE_P(Layout, ButtonIcons, ::testing::ValuesIn(kIconCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ButtonExtTest, HotShowsTheInIconAndDisabledEmbossesIconAndCaption) {
  button_->SetWindowText("Go");
  button_->SetIcon(kGreenIcon, kBlueIcon);
  PumpAll();
  EXPECT_EQ(ScreenPixel(hwnd_, 3, 4), kBlue);
  Enter();
  EXPECT_EQ(ScreenPixel(hwnd_, 3, 4), kGreen);
  Leave();
  // With 0 as the second icon the first one is shown in the idle state too.
  button_->SetIcon(kGreenIcon, 0);  // one icon for both states
  PumpAll();
  EXPECT_EQ(ScreenPixel(hwnd_, 3, 4), kGreen);

  EnableWindow(hwnd_, FALSE);
  Repainted();
  EXPECT_EQ(ScreenPixel(hwnd_, 3, 4), GetSysColor(COLOR_3DSHADOW));
  // The icon covers columns 3 to 34 and rows 4 to 35. This pixel is one step beyond its last
  // corner, where only the highlight copy, shifted by one, can reach.
  EXPECT_EQ(ScreenPixel(hwnd_, 35, 36), GetSysColor(COLOR_3DHILIGHT));  // the emboss below the icon
  EXPECT_EQ(CountPixels(hwnd_, kGreen), 0);
  EXPECT_EQ(CountPixels(hwnd_, kIdleFg), 0);  // the caption is embossed too
  EXPECT_TRUE(plat::SaveScreenImage(hwnd_, KRV_BINARY_DIR "/button_ext_disabled.png"));
  // Enabled again so that the second picture shows the normal look.
  EnableWindow(hwnd_, TRUE);
  Repainted();
  EXPECT_TRUE(plat::SaveScreenImage(hwnd_, KRV_BINARY_DIR "/button_ext.png"));
}

// The layout size is twice the hot spot but never more than a byte holds:
// a large icon must not wrap to a tiny or empty one.
TEST_F(ButtonExtTest, IconLayoutSizeStopsAt255) {
  struct Row {
    int size;
    int laidOut;
  } rows[] = {{16, 16}, {254, 254}, {255, 254}, {256, 255}, {300, 255}, {512, 255}};
  int id = 7100;
  for (const Row& row : rows) {
    // Each size gets a number of its own, 7101 to 7106, clear of the resources registered above.
    plat::RegisterIconResource(nullptr, ++id, Solid(row.size, row.size, qRgb(9, 9, 9)));
    button_->SetIcon(id, 0);
    EXPECT_EQ(button_->IconWidth(), row.laidOut) << row.size;
    EXPECT_EQ(button_->IconHeight(), row.laidOut) << row.size;
  }
}

TEST_F(ButtonExtTest, MissingResourcesAreTolerated) {
  button_->SetIcon(9990, 9991);
  PumpAll();
  EXPECT_EQ(button_->IconWidth(), 0);
  // All 4000 pixels keep the idle background: a missing icon leaves no trace and takes no room.
  EXPECT_EQ(CountPixels(hwnd_, kIdleBg), kW * kH);  // flat, idle, nothing on it
  EXPECT_FALSE(button_->SetBtnCursor(9992));
  // With no cursor of its own the button answers 0, which leaves the choice of cursor to others.
  EXPECT_EQ(SendMessage(hwnd_, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd_), 1), 0);
  button_->SetTooltipText(9993);  // no such string: no tool tip at all
  EXPECT_EQ(button_->Tip(), nullptr);
}

TEST_F(ButtonExtTest, OwnCursorIsSetAndCanBeRemoved) {
  ASSERT_TRUE(button_->SetBtnCursor(kCursor));
  // TRUE says that the cursor has been set and that nobody else needs to do so.
  EXPECT_EQ(SendMessage(hwnd_, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd_), 1), TRUE);
  // Passing -1 takes the cursor away and counts as success, unlike the number of a missing cursor.
  EXPECT_TRUE(button_->SetBtnCursor(-1));
  EXPECT_EQ(SendMessage(hwnd_, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd_), 1), 0);
}

TEST_F(ButtonExtTest, ToolTipHasOneToolWhateverTheTextsSet) {
  CString first("First");
  button_->SetTooltipText(&first);
  button_->SetTooltipText(kTipText);
  EXPECT_NE(button_->Tip(), nullptr);
  // The second text replaces the first on the same tool instead of adding another.
  EXPECT_EQ(button_->Tools(), 1);
  // The cast picks the overload that takes a string. A null string changes nothing about the one
  // tool.
  button_->SetTooltipText(static_cast<CString*>(nullptr));
  EXPECT_EQ(button_->Tools(), 1);
}

TEST_F(ButtonExtTest, TransparentModeShowsTheParentAsItWasAtTheFirstPaint) {
  constexpr COLORREF kParent = RGB(90, 60, 30), kLater = RGB(1, 100, 1);
  const auto paintParent = [&](COLORREF colour) {
    HDC dc = GetDC(parent_.hwnd());
    const RECT all{0, 0, 300, 200};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    ReleaseDC(parent_.hwnd(), dc);
  };
  // The parent needs its colour before the first transparent paint, because that paint takes the
  // copy of the background.
  paintParent(kParent);
  button_->SetShowText(FALSE);
  button_->DrawTransparent();
  Repainted();
  EXPECT_EQ(CountPixels(hwnd_, kParent), kW * kH);
  paintParent(kLater);
  Repainted();
  // The parent has a new colour by now, but the button still draws the copy it took first, on all
  // 4000 pixels.
  EXPECT_EQ(CountPixels(hwnd_, kParent), kW * kH);
}

}  // namespace
