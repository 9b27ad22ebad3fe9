// Debugger output of krv_llne: one line of diagnostic text to the platform's
// trace (platform/base/trace.h).
#pragma once

void Llne_Trace(const char* text);
