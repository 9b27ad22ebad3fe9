#include "geodesy/llne_trace.h"

#include <cstdio>

void Llne_Trace(const char* text) {
  std::fputs(text, stderr);
  std::fflush(stderr);
}
