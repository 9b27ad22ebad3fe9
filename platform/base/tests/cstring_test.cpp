/*
 * Pins down the behaviour of CString and the array classes through their public calls: results,
 * returned counts and indexes, and what happens at the edges. Many tests change one object step by
 * step, so an expectation often depends on the lines before it, and inserting or moving a step
 * changes the later numbers. Out-of-range arguments are treated in two ways, clamped by some calls
 * and answered with CInvalidArgException by others, and the tests fix which call does which.
 */
#include "platform/base/cstring.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/base/strtable.h"

TEST(CStringTest, ConstructionAndAccess) {
  CString empty;
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(empty.GetLength(), 0);
  EXPECT_STREQ(empty, "");
  CString fromNull(static_cast<const char*>(nullptr));
  EXPECT_TRUE(fromNull.IsEmpty());
  CString s("Sonvert");
  EXPECT_EQ(s.GetLength(), 7);
  EXPECT_EQ(s.GetAt(0), 'S');
  EXPECT_EQ(s[6], 't');
  EXPECT_EQ(s.GetAt(7), '\0');  // the terminator is readable, as in MFC
  EXPECT_THROW(s.GetAt(8), CInvalidArgException);
  EXPECT_THROW(s.GetAt(-1), CInvalidArgException);
  s.SetAt(0, 's');
  EXPECT_EQ(s, "sonvert");
  // Index 7 is readable but not writable, since a write there would replace the terminator.
  EXPECT_THROW(s.SetAt(7, 'x'), CInvalidArgException);
  EXPECT_EQ(CString('x', 3), "xxx");
  EXPECT_EQ(CString("abcdef", 3), "abc");
  const char* p = s;  // LPCTSTR conversion
  EXPECT_STREQ(p, "sonvert");
  EXPECT_STREQ(static_cast<LPCTSTR>(s), "sonvert");
  s.Empty();
  EXPECT_TRUE(s.IsEmpty());
  // The explicit length 3 carries the embedded NUL; built from the bare literal, the std::string
  // would end after "a".
  CString bytes(std::string("a\0b", 3));
  EXPECT_EQ(bytes.GetLength(), 3);  // a byte string
  std::string text = "std";
  CString fromStd;
  fromStd = text;
  fromStd += text;
  fromStd += std::string_view("!");
  EXPECT_EQ(fromStd, "stdstd!");
  EXPECT_EQ(fromStd.str(), "stdstd!");
}

TEST(CStringTest, ConcatenationAndComparison) {
  CString a = "C:\\data";
  a += "\\";
  a += 'r';
  a += CString("un1");
  EXPECT_EQ(a, "C:\\data\\run1");
  EXPECT_EQ("x" + CString("y") + 'z', "xyz");
  EXPECT_EQ(CString("a") + "b", "ab");
  EXPECT_TRUE(CString("abc") == CString("abc"));
  EXPECT_TRUE(CString("abc") != "abd");
  EXPECT_TRUE(CString("abc") < "abd");
  EXPECT_TRUE(CString("b") > CString("a"));
  EXPECT_EQ(CString("abc").Compare("abd"), -1);
  EXPECT_EQ(CString("abc").Compare("abc"), 0);
  // 0xE9 is 233 and 'z' is 122; compared as signed chars, 0xE9 would be -23 and the sign would
  // flip.
  EXPECT_EQ(CString("\xE9").Compare("z"), 1);  // bytes compare unsigned
  EXPECT_EQ(CString("Veltra.INI").CompareNoCase("veltra.ini"), 0);
  EXPECT_EQ(CString("\xC9T\xC9").CompareNoCase("\xE9t\xE9"), 0);
  // Folding makes the third letters decide, c before d. A plain byte comparison would stop at 'a'
  // (97) against 'A' (65) and give the opposite sign.
  EXPECT_LT(CString("abc").CompareNoCase("ABD"), 0);
}

TEST(CStringTest, Extraction) {
  CString s = "C:\\data\\run1.mst";
  EXPECT_EQ(s.Left(2), "C:");
  EXPECT_EQ(s.Right(4), ".mst");
  EXPECT_EQ(s.Mid(3), "data\\run1.mst");
  EXPECT_EQ(s.Mid(3, 4), "data");
  // Out-of-range arguments are clamped.
  EXPECT_EQ(s.Left(-1), "");
  EXPECT_EQ(s.Left(100), s);
  EXPECT_EQ(s.Right(100), s);
  EXPECT_EQ(s.Right(0), "");
  EXPECT_EQ(s.Mid(100), "");
  // The start is clamped to 0 and the count stays 2.
  EXPECT_EQ(s.Mid(-5, 2), "C:");
  // The string has 16 characters, so only two of the ten asked for remain.
  EXPECT_EQ(s.Mid(14, 10), "st");
  EXPECT_EQ(s.Mid(2, -1), "");
  EXPECT_EQ(CString("123abc").SpanIncluding("0123456789"), "123");
  EXPECT_EQ(CString("abc;def").SpanExcluding(";"), "abc");
  CString list = "  a, b,,c ";
  int pos = 0;
  std::vector<std::string> tokens;
  // pos carries the scan position between calls and becomes -1 when no token is left, so the loop
  // tests it before using t. Runs of delimiters are skipped as one, so ",," yields no empty token.
  for (CString t = list.Tokenize(", ", pos); pos != -1; t = list.Tokenize(", ", pos)) tokens.push_back(t.str());
  EXPECT_EQ(tokens, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(CStringTest, Searching) {
  CString s = "C:\\data\\run1.mst";
  EXPECT_EQ(s.Find('\\'), 2);
  EXPECT_EQ(s.Find('\\', 3), 7);
  EXPECT_EQ(s.Find('q'), -1);
  EXPECT_EQ(s.Find("run"), 8);
  EXPECT_EQ(s.Find("run", 9), -1);
  // An empty pattern matches right at the start position.
  EXPECT_EQ(s.Find("", 3), 3);
  // A start outside the string finds nothing; unlike in Mid, a negative one is not clamped to 0.
  EXPECT_EQ(s.Find('a', 100), -1);
  EXPECT_EQ(s.Find("a", -1), -1);
  EXPECT_EQ(s.ReverseFind('\\'), 7);
  EXPECT_EQ(s.ReverseFind('.'), 12);
  EXPECT_EQ(s.ReverseFind('#'), -1);
  EXPECT_EQ(s.FindOneOf("./"), 12);
  EXPECT_EQ(s.FindOneOf("#"), -1);
}

TEST(CStringTest, ChangingInPlace) {
  CString s = "  Veltra \xE9t\xE9\t\r\n";
  s.TrimRight();
  EXPECT_EQ(s, "  Veltra \xE9t\xE9");
  s.TrimLeft();
  EXPECT_EQ(s, "Veltra \xE9t\xE9");
  s.MakeUpper();
  EXPECT_EQ(s, "VELTRA \xC9T\xC9");
  s.MakeLower();
  EXPECT_EQ(s, "veltra \xE9t\xE9");
  EXPECT_EQ(CString("abc").MakeReverse(), "cba");
  EXPECT_EQ(CString("xxabcxx").Trim('x'), "abc");
  // The argument is a set of characters, and only the right end is trimmed, so the leading
  // backslashes stay.
  EXPECT_EQ(CString("\\\\dir\\").TrimRight("\\/"), "\\\\dir");
  EXPECT_EQ(CString("..a.").TrimLeft('.'), "a.");
  CString r = "a\\b\\c";
  EXPECT_EQ(r.Replace('\\', '/'), 2);
  EXPECT_EQ(r, "a/b/c");
  EXPECT_EQ(r.Replace("/", "::"), 2);
  EXPECT_EQ(r, "a::b::c");
  // An empty pattern replaces nothing, and a null replacement, as in the next call, deletes the
  // matches.
  EXPECT_EQ(r.Replace("", "x"), 0);
  EXPECT_EQ(r.Replace("::", nullptr), 2);
  EXPECT_EQ(r, "abc");
  EXPECT_EQ(r.Remove('b'), 1);
  EXPECT_EQ(r, "ac");
  EXPECT_EQ(r.Insert(1, 'b'), 3);
  // An index past the end appends, and a negative one inserts at the front; the result is the new
  // length.
  EXPECT_EQ(r.Insert(100, "de"), 5);
  EXPECT_EQ(r, "abcde");
  EXPECT_EQ(r.Insert(-3, ">"), 6);
  EXPECT_EQ(r.Delete(0), 5);
  // Only two characters follow index 3 in "abcde", so the count of 100 is cut to 2 and length 3
  // remains.
  EXPECT_EQ(r.Delete(3, 100), 3);
  EXPECT_EQ(r, "abc");
  EXPECT_EQ(r.Delete(10, 1), 3);
  r.Truncate(1);
  EXPECT_EQ(r, "a");
  EXPECT_THROW(r.Truncate(5), CInvalidArgException);
}

TEST(CStringTest, FormatIsLocaleFree) {
  CString s;
  s.Format("%02i\xB0%02i'%02i.%02i\" %s", 12, 30, 5, 7, "N");
  // The literal is split because a hex escape takes in all hex digits that follow, here the "30".
  EXPECT_EQ(s, "12\xB0" "30'05.07\" N");
  s.Format("%.12lf", 6378137.0);
  EXPECT_EQ(s, "6378137.000000000000");
  s.AppendFormat("|%d", -40);
  EXPECT_EQ(s, "6378137.000000000000|-40");
  CString name = "run1";
  // Arguments passed through "..." are not converted to const char*, so the pointer has to be
  // asked for explicitly.
  s.Format("file %s.xvf", name.GetString());
  EXPECT_EQ(s, "file run1.xvf");
  s.Format("%s", std::string(1000, 'y').c_str());
  EXPECT_EQ(s.GetLength(), 1000);
}

TEST(CStringTest, BufferAccess) {
  CString s;
  char* buf = s.GetBuffer(260);
  std::strcpy(buf, "/home/user/Documents");
  // Without an argument the length is taken from the NUL that strcpy wrote; the string's length is
  // not settled until this call.
  s.ReleaseBuffer();
  EXPECT_EQ(s, "/home/user/Documents");
  EXPECT_EQ(s.GetLength(), 20);
  buf = s.GetBuffer(0);  // the current content
  buf[0] = '#';
  s.ReleaseBuffer(5);
  EXPECT_EQ(s, "#home");
  // The length 3 keeps "#ho", and the write then replaces the 'o'.
  buf = s.GetBufferSetLength(3);
  buf[2] = '!';
  s.ReleaseBuffer();
  EXPECT_EQ(s, "#h!");
}

TEST(CStringTest, LoadStringFromTheProgramsTable) {
  static const plat::StringEntry table[] = {{9101, "Veltra MST"}};
  plat::StringTableRegistration reg(plat::ThisModule(), table);
  CString s;
  EXPECT_TRUE(s.LoadString(9101));
  EXPECT_EQ(s, "Veltra MST");
  EXPECT_TRUE(s.LoadString(plat::ThisModule(), 9101));
  // A missing id also clears the text loaded before.
  EXPECT_FALSE(s.LoadString(9102));
  EXPECT_TRUE(s.IsEmpty());
}

TEST(CDWordArrayTest, MembersAndBoundsChecks) {
  CDWordArray a;
  EXPECT_EQ(a.GetSize(), 0);
  EXPECT_EQ(a.GetUpperBound(), -1);
  EXPECT_THROW(a.GetAt(0), CInvalidArgException);
  EXPECT_EQ(a.Add(10), 0);
  // As a 32-bit DWORD, -20 is stored as 4294967276; the cast back to LONG restores it.
  EXPECT_EQ(a.Add(static_cast<DWORD>(-20)), 1);  // signed points travel as DWORD
  EXPECT_EQ(static_cast<LONG>(a.GetAt(1)), -20);
  EXPECT_EQ(a.GetSize(), 2);
  EXPECT_EQ(a.GetCount(), 2);
  EXPECT_THROW(a.GetAt(2), CInvalidArgException);
  EXPECT_THROW(a.GetAt(-1), CInvalidArgException);
  EXPECT_THROW(a.SetAt(2, 0), CInvalidArgException);
  EXPECT_THROW(a.ElementAt(2), CInvalidArgException);
  EXPECT_THROW(a[2], CInvalidArgException);
  a[0] = 11;  // tools write a point back into the first two values
  a.SetAt(1, 22);
  EXPECT_EQ(a.GetAt(0), 11u);
  EXPECT_EQ(a.GetData()[1], 22u);
  a.SetSize(4);
  EXPECT_EQ(a.GetAt(3), 0u);
  // Setting index 6 in an array of 4 grows it to 7.
  a.SetAtGrow(6, 7);
  EXPECT_EQ(a.GetSize(), 7);
  a.InsertAt(0, 5, 2);
  EXPECT_EQ(a.GetAt(0), 5u);
  EXPECT_EQ(a.GetAt(2), 11u);
  a.RemoveAt(0, 2);
  EXPECT_EQ(a.GetAt(0), 11u);
  // Two inserted and two removed leave 7 elements, so a range of two from index 6 runs past the
  // end. It is refused, not shortened as in CString::Delete.
  EXPECT_THROW(a.RemoveAt(6, 2), CInvalidArgException);
  CDWordArray b;
  b.Copy(a);
  // Append returns the index of the first element added, which is the old size.
  EXPECT_EQ(b.Append(a), 7);
  EXPECT_EQ(b.GetSize(), 14);
  b.RemoveAll();
  EXPECT_TRUE(b.IsEmpty());
  EXPECT_THROW(b.SetSize(-1), CInvalidArgException);
  const CDWordArray& c = a;
  EXPECT_EQ(c[0], 11u);
  EXPECT_THROW(c[7], CInvalidArgException);
}

TEST(CStringArrayTest, Members) {
  CStringArray files;
  files.Add("C:\\data\\b.mst");
  files.Add(CString("C:\\data\\a.mst"));
  EXPECT_EQ(files.GetSize(), 2);
  EXPECT_EQ(files.GetAt(1), "C:\\data\\a.mst");
  EXPECT_EQ(files[0].Right(5), "b.mst");
  files[0] += ".bak";
  EXPECT_EQ(files.ElementAt(0), "C:\\data\\b.mst.bak");
  EXPECT_THROW(files.GetAt(2), CInvalidArgException);
  // Index 5 lies beyond the two entries, so 2 to 4 are filled with empty strings and the size
  // becomes 6. Removing those three below moves "late" to index 2.
  files.InsertAt(5, "late");
  EXPECT_EQ(files.GetSize(), 6);
  EXPECT_TRUE(files.GetAt(3).IsEmpty());
  files.RemoveAt(2, 3);
  EXPECT_EQ(files.GetAt(2), "late");
  int n = 0;
  for (const CString& f : files) n += f.GetLength() > 0;
  EXPECT_EQ(n, 3);
  CPtrArray partners;
  int x = 0;
  partners.Add(&x);
  EXPECT_EQ(partners.GetAt(0), &x);
}
