/*
 * Registers one application object for the whole process and drives it from command line to exit
 * code. The CWinApp constructor publishes the object through an atomic pointer, so it has to exist
 * before RunApp looks it up. RunApp hands it the arguments, installs the Qt presenters and calls
 * the virtual start, run and exit methods. The profile methods pass the stored INI path on to the
 * platform layer.
 */
#include "gui/app.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/base/ini.h"
#include "platform/base/module.h"
#include "platform/base/paths.h"
#include "platform/messages/message_queue.h"
#include "platform/ui/application.h"
#include "platform/ui/qt_presenters.h"

namespace {

std::atomic<CWinApp*> g_app{nullptr};

}  // namespace

CWinApp::CWinApp(const char* appName)
    : appName_(appName ? std::string(appName) : plat::TitleOf(plat::ProgramPath())) {
  // Borrows the buffer of appName_, so the pointer holds only while that string is neither changed
  // nor destroyed.
  m_pszAppName = appName_.c_str();
  g_app = this;
}

CWinApp::~CWinApp() {
  SetProfileName(nullptr);
  // The exchange clears g_app only if it still names this object, so destroying an older object
  // leaves a newer one registered. It may write to its first argument, hence the local copy.
  CWinApp* self = this;
  g_app.compare_exchange_strong(self, nullptr);
}

void CWinApp::SetProfileName(const char* path) {
  // The old name is freed before the new one is copied, so path must not point into the current
  // m_pszProfileName.
  std::free(const_cast<char*>(m_pszProfileName));
  m_pszProfileName = path ? strdup(path) : nullptr;
}

int CWinApp::Run() {
  // Stored before ExitInstance runs, because the base ExitInstance returns exitCode_.
  exitCode_ = plat::RunApplicationLoop();
  return ExitInstance();
}

UINT CWinApp::GetProfileInt(const char* section, const char* entry, int defaultValue) const {
  if (!m_pszProfileName) return static_cast<UINT>(defaultValue);
  return static_cast<UINT>(plat::GetProfileInt(section, entry, defaultValue, m_pszProfileName));
}

CString CWinApp::GetProfileString(const char* section, const char* entry, const char* defaultValue) const {
  if (!m_pszProfileName) return CString(defaultValue);
  return CString(plat::GetProfileString(section, entry, defaultValue ? defaultValue : "", m_pszProfileName));
}

BOOL CWinApp::WriteProfileInt(const char* section, const char* entry, int value) const {
  return m_pszProfileName && plat::WriteProfileInt(section, entry, value, m_pszProfileName) ? TRUE : FALSE;
}

BOOL CWinApp::WriteProfileString(const char* section, const char* entry, const char* value) const {
  return m_pszProfileName && plat::WriteProfileString(section, entry, value, m_pszProfileName) ? TRUE : FALSE;
}

CWinApp* GetCurrentApp() { return g_app; }

CWnd* GetMainWnd() {
  CWinApp* app = g_app;
  return app ? app->m_pMainWnd : nullptr;
}

int RunApp(int argc, char** argv) {
  CWinApp* app = GetCurrentApp();
  if (!app) return 1;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  app->SetCommandArgs(std::move(args));

  plat::ApplicationScope application(argc, argv);
  plat::QtMessagePresenter messages;
  plat::QtUiPresenter ui;
  // The presenters are locals of this function, so the previous ones are put back before it
  // returns. They are set before InitInstance so that it can already show messages.
  plat::MessagePresenter* oldMessages = plat::SetMessagePresenter(&messages);
  plat::UiPresenter* oldUi = plat::SetUiPresenter(&ui);
  const int code = app->InitInstance() ? app->Run() : app->ExitInstance();
  plat::SetUiPresenter(oldUi);
  plat::SetMessagePresenter(oldMessages);
  return code;
}
