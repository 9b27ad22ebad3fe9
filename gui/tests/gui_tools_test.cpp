// Rich-edit mark-up on a real rich edit, tag styling of strings, and
// copying a window class under a new name.
#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "gui/gui_tools.h"
#include "gui/tests/gui_test_support.h"
#include "platform/gdi/colour.h"
#include "platform/gdi/icon.h"
#include "platform/messages/class_info.h"
#include "platform/messages/window.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"

namespace {

using guitest::PumpAll;

class Tools : public CGUITools {
 public:
  using CGUITools::ParseRichEditFlag;
};

// The mark-up is parsed in a real rich edit, and the results are read back through its own
// messages. The control is a child of parent_, which destroys it, so edit_ only borrows the handle
// and detaches in TearDown.
class RichMarkup : public ::testing::Test {
 protected:
  void SetUp() override {
    const HWND hwnd = CreateWindowEx(0, RICHEDIT_CLASS, "", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 10, 10, 300, 100,
                                     parent_.hwnd(), reinterpret_cast<HMENU>(std::intptr_t{600}), nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    edit_.Attach(hwnd);
  }
  void TearDown() override { edit_.Detach(); }
  void Parse(const char* text) {
    edit_.SetWindowText(text);
    CGUITools::ParseRichEdit(edit_);
    PumpAll();
  }
  // The format of a range of the text as the control reports it.
  CHARFORMAT2 FormatOf(const std::string& part) {
    const std::string text = std::string(edit_.GetWindowText());
    // The first occurrence counts, so a part should be unique in the text or stand first. A part
    // that is missing turns into -1.
    const auto at = static_cast<LONG>(text.find(part));
    EXPECT_NE(at, -1) << part;
    // The end is exclusive: "bold" in "A bold and red word" is the range 2 to 6.
    CHARRANGE range{at, at + static_cast<LONG>(part.size())};
    edit_.SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    CHARFORMAT2 format{};
    // The control tells the versions of this structure apart by its size, so it must be set before
    // the message is sent.
    format.cbSize = sizeof format;
    edit_.SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    return format;
  }
  // Asserts the attributes of a uniform range.
  void Expect(const std::string& part, DWORD effects, COLORREF colour) {
    SCOPED_TRACE(part);
    const CHARFORMAT2 f = FormatOf(part);
    const DWORD all = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_COLOR | CFM_BACKCOLOR | CFM_PROTECTED;
    // The control sets a mask bit only when the whole selection agrees on that attribute.
    // Requiring all of them proves that the range is uniform before its values are compared.
    EXPECT_EQ(f.dwMask & all, all);
    // Automatic colour is among the compared bits and no caller expects it, so even black text
    // must carry an explicit colour.
    EXPECT_EQ(f.dwEffects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_AUTOCOLOR), effects);
    // Protection and the white background are expected on untagged text as well, so parsing has to
    // format the whole text and not just the tagged parts.
    EXPECT_NE(f.dwEffects & CFE_PROTECTED, 0u);
    EXPECT_EQ(f.crTextColor, colour);
    EXPECT_EQ(f.crBackColor, RGB(255, 255, 255));
  }

  guitest::RecordingWindow parent_{400, 200};
  CRichEditCtrl edit_;
};

TEST_F(RichMarkup, TagsBecomeFormattingAndDisappear) {
  Parse("A <b>bold</b> and <red>red</red> word");
  EXPECT_STREQ(edit_.GetWindowText(), "A bold and red word");
  Expect("bold", CFE_BOLD, RGB(0, 0, 0));
  Expect("red", 0, RGB(255, 0, 0));
  Expect("A ", 0, RGB(0, 0, 0));
  Expect(" word", 0, RGB(0, 0, 0));
  // Mixed ranges leave the differing attribute out of the mask.
  const CHARFORMAT2 mixed = FormatOf("A bold");
  // "A " is plain and "bold" is bold, so the weight is undecided while the colour is black
  // throughout.
  EXPECT_EQ(mixed.dwMask & CFM_BOLD, 0u);
  EXPECT_NE(mixed.dwMask & CFM_COLOR, 0u);
  // This range starts on the last bold letter and ends on the first red one, so neither weight nor
  // colour is uniform.
  EXPECT_EQ(FormatOf("d and r").dwMask & (CFM_BOLD | CFM_COLOR), 0u);
}

// Tags are handled one kind at a time and not in the order they stand in the text, which decides
// the outcome when colours are nested.
TEST_F(RichMarkup, KindsCombineInTheirFixedOrder) {
  struct Row {
    const char* markup;
    const char* text;
    const char* part;
    DWORD effects;
    COLORREF colour;
  } rows[] = {
      {"<b><u>both</u></b>", "both", "both", CFE_BOLD | CFE_UNDERLINE, RGB(0, 0, 0)},
      {"<i>x</i> <orange>y</orange>", "x y", "y", 0, RGB(255, 128, 0)},
      // Red comes first; the green range then has two colours, so green
      // changes no colour at all.
      {"<green>g<red>r</red></green>", "gr", "r", 0, RGB(255, 0, 0)},
      {"<green>g<red>r</red></green>", "gr", "g", 0, RGB(0, 0, 0)},
      {"<blue>b</blue>", "b", "b", 0, RGB(0, 0, 255)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.markup);
    Parse(row.markup);
    EXPECT_STREQ(edit_.GetWindowText(), row.text);
    Expect(row.part, row.effects, row.colour);
  }
}

TEST_F(RichMarkup, UnpairedOrMisorderedTagsStay) {
  // These cover a closing tag ahead of its opening one, a missing partner and capital letters. The
  // last text has a proper pair after a stray closing tag, and even that pair stays.
  for (const char* text : {"</b>x<b>y", "<b>lonely", "lonely</b>", "<B>upper</B>", "</b>a<b>b</b>"}) {
    SCOPED_TRACE(text);
    Parse(text);
    EXPECT_STREQ(edit_.GetWindowText(), text);
    const std::string plain = text;
    // One character stands for the whole text: "y" in "<b>lonely", or ">" where the text ends in a
    // tag.
    Expect(plain.substr(plain.size() - 1), 0, RGB(0, 0, 0));
  }
}

// The flag picks the tag pair put around the string in place. The values 7 and -1 have no tag and
// leave the text unchanged.
TEST(GuiTools, AddStringStyleWrapsKnownFlagsOnly) {
  struct Row {
    int flag;
    const char* result;
  } rows[] = {{0, "<u>abc</u>"}, {5, "<blue>abc</blue>"}, {6, "<orange>abc</orange>"}, {7, "abc"}, {-1, "abc"}};
  for (const Row& row : rows) {
    CString text("abc");
    CGUITools::AddStringStyle(text, static_cast<CGUITools::enum_re_flag>(row.flag));
    EXPECT_STREQ(text, row.result) << row.flag;
  }
}

// A procedure of the test's own gives the copied class a pointer that can be recognised.
LRESULT BaseProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST(GuiTools, RegisterSimilarClassCopiesAnExistingClass) {
  WNDCLASS base{};
  base.lpfnWndProc = BaseProc;
  base.style = 0x0003;
  base.lpszClassName = "ToolsBaseClass";
  ASSERT_NE(RegisterClass(&base), 0);
  // The result is the new class name on success and null on failure.
  EXPECT_STREQ(CGUITools::RegisterSimilarClass("ToolsCopyClass", "ToolsBaseClass", 128), "ToolsCopyClass");
  WNDCLASS copy{};
  ASSERT_TRUE(GetClassInfo(nullptr, "ToolsCopyClass", &copy));
  EXPECT_EQ(copy.lpfnWndProc, &BaseProc);
  EXPECT_EQ(copy.style, 0x0003u);
  // Twice: the name is taken.
  EXPECT_EQ(CGUITools::RegisterSimilarClass("ToolsCopyClass", "ToolsBaseClass", 128), nullptr);
  // Without a base class nothing may be registered under the new name, which the next check
  // confirms.
  EXPECT_EQ(CGUITools::RegisterSimilarClass("ToolsOrphan", "NoSuchBaseClass", 128), nullptr);
  EXPECT_FALSE(GetClassInfo(nullptr, "ToolsOrphan", &copy));
  // Class names stay taken for the life of the process, so they are freed for a repeated run.
  UnregisterClass("ToolsCopyClass", nullptr);
  UnregisterClass("ToolsBaseClass", nullptr);
}

// The copy takes the program's icon of the given id in place of the old
// class's icon; an id the program has no icon for leaves the copy without
// one.
TEST(GuiTools, RegisterSimilarClassTakesTheProgramsIcon) {
  constexpr int kOldIcon = 7301, kNewIcon = 7302;
  // With one colour over the whole image, a single pixel is enough to tell which icon it is.
  const auto solid = [](QRgb colour) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
  };
  // The icons must be registered before LoadIcon and RegisterSimilarClass look them up by id.
  plat::RegisterIconResource(nullptr, kOldIcon, solid(qRgb(200, 0, 0)));
  plat::RegisterIconResource(nullptr, kNewIcon, solid(qRgb(0, 0, 200)));
  WNDCLASS base{};
  base.lpfnWndProc = BaseProc;
  base.hIcon = LoadIcon(nullptr, MAKEINTRESOURCE(kOldIcon));
  base.lpszClassName = "ToolsIconBase";
  ASSERT_NE(base.hIcon, nullptr);
  ASSERT_NE(RegisterClass(&base), 0);

  ASSERT_STREQ(CGUITools::RegisterSimilarClass("ToolsIconCopy", "ToolsIconBase", kNewIcon), "ToolsIconCopy");
  WNDCLASS copy{};
  ASSERT_TRUE(GetClassInfo(nullptr, "ToolsIconCopy", &copy));
  ASSERT_NE(copy.hIcon, nullptr);
  // A different handle shows only that the old icon was not carried over. The blue centre pixel
  // below shows that the right one took its place.
  EXPECT_NE(copy.hIcon, base.hIcon);
  const std::optional<QImage> picture = plat::IconImage(static_cast<HICON>(copy.hIcon), nullptr);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->pixel(picture->width() / 2, picture->height() / 2), qRgb(0, 0, 200));
  WNDCLASS old{};
  ASSERT_TRUE(GetClassInfo(nullptr, "ToolsIconBase", &old));
  EXPECT_EQ(old.hIcon, base.hIcon);  // the old class keeps its own

  ASSERT_STREQ(CGUITools::RegisterSimilarClass("ToolsIconless", "ToolsIconBase", 7399), "ToolsIconless");
  // `copy` still holds the icon of the previous class, so the null checked next must have been
  // written by this call.
  ASSERT_TRUE(GetClassInfo(nullptr, "ToolsIconless", &copy));
  EXPECT_EQ(copy.hIcon, nullptr);

  // The classes go before the icon resources they were built from.
  for (const char* name : {"ToolsIconless", "ToolsIconCopy", "ToolsIconBase"}) UnregisterClass(name, nullptr);
  plat::UnregisterImageResource(nullptr, RT_ICON, kOldIcon);
  plat::UnregisterImageResource(nullptr, RT_ICON, kNewIcon);
}

}  // namespace
