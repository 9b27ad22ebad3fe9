// Debugger output of krv_llne: one line of diagnostic text to standard error.
#pragma once

void Llne_Trace(const char* text);
