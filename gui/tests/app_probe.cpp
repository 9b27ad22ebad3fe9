// A program on the kit's application base, run by the tests.
//   gui_app_probe path    prints the settings file's path
//   gui_app_probe reset   asks for a reset without a question, then exits
// Any run deletes the settings file when "/rtfd" is one of its arguments.
#include <cstdio>

#include "gui/app_ext.h"

namespace {

class ProbeApp : public CWinAppExt {
 public:
  ProbeApp() : CWinAppExt(nullptr) {}

  BOOL InitInstance() override {
    CWinAppExt::InitInstance();
    const std::vector<std::string>& args = CommandArgs();
    const std::string mode = args.empty() ? std::string() : args.front();
    if (mode == "path") std::printf("%s\n", GetProfilePath().GetString());
    if (mode == "reset") ResetToFactory(true, false);
    return FALSE;
  }
};

ProbeApp g_app;

}  // namespace

int main(int argc, char** argv) { return RunApp(argc, argv); }
