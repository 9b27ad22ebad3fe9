// Driving the projection wizard headless: the recording presenter runs the
// frame and a scripted step clicks its buttons and chooses list items.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "geodesy/geo_rec.h"
#include "platform/messages/msg_types.h"

namespace wiztest {

// The page on show in the frame.
HWND ShownPage(HWND frame);
// The title line of a page (its first static text).
std::string PageTitle(HWND page);
std::string Text(HWND window);
// Clicks a button of the frame (or of a page) and lets posted messages run.
void Click(HWND dialog, int id);
void Next(HWND frame);
void Back(HWND frame);
// Selects the list item whose text is `text` in list `id` of the shown page
// (as the user would, with its selection notification); false when none.
bool Choose(HWND frame, int list, const std::string& text);
// The texts of a list box.
std::vector<std::string> Items(HWND page, int list);
// Whether the frame's Back button is enabled; the Next button's text and state.
bool BackEnabled(HWND frame);
std::string NextText(HWND frame);
bool NextEnabled(HWND frame);
// Saves a picture of the frame into the build folder.
void SavePicture(HWND frame, const std::string& name);

// The step, run once the frame has taken the messages of its start.
std::function<void(HWND)> Started(std::function<void(HWND)> step);

// A record as Geo_Rec_Build makes it.
GEO_REC Built(int code);
std::vector<unsigned char> Bytes(const GEO_REC& rec);

}  // namespace wiztest
