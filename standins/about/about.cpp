/*
 * Builds the caption and text from the running program's own path, then blocks in a message box
 * until the user closes it.
 */
#include "standins/about/about.h"

#include <string>

#include "platform/base/module.h"
#include "platform/base/msgbox.h"
#include "platform/base/paths.h"

int LoadJyrAboutbox2(HINSTANCE instance) {
  (void)instance;
  const std::string title = plat::TitleOf(plat::ProgramPath());
  const std::string text = title + "\n\nVeltracorp sonar survey suite";
  return MessageBox(nullptr, text.c_str(), ("About " + title).c_str(), MB_OK | MB_ICONINFORMATION);
}
