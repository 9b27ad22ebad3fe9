// Sonvert: converts MST sonar record files into XVF files.
#include "converter/sonvert_app.h"

namespace {

sonvert::CJyrMSTApp theApp;

}  // namespace

int main(int argc, char** argv) { return RunApp(argc, argv); }
