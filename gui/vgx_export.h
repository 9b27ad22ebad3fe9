// Export marker of the VeltraGuiExt library: everything it exports carries VGX_API.
#pragma once

#define VGX_API __attribute__((visibility("default")))
