// The string table of krv_llne.
#include "platform/base/strtable.h"

namespace {

// LL_NE_DATA loads 8014 as its caption and 8014 - r as the text, so kBadDatum (-4) shows 8018.
const plat::StringEntry kStrings[] = {
    {8014, "LL_NE_DATA Error"},
    {8015, "Invalid Projection Code"},
    {8016, "Invalid Ellipse Code"},
    {8017, "Invalid Zone Number"},
    {8018, "Invalid Datum Code"},
    {8019, "Invalid Aspect Code"},
};

KRV_STRING_TABLE(kStrings);

}  // namespace
