// Export marker of the krv_main library: everything it exports carries KRV_API.
#pragma once

#define KRV_API __attribute__((visibility("default")))
