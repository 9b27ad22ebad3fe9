/*
 * Hands diagnostic text straight to OutputDebugString, adding no prefix or newline.
 */
#include "geodesy/llne_trace.h"

#include "platform/base/trace.h"

void Llne_Trace(const char* text) { OutputDebugString(text); }
