// Export marker of the kifutil library: everything it exports carries KIFUTIL_API.
#pragma once

#define KIFUTIL_API __attribute__((visibility("default")))
