// Export marker of the Mosaic library: everything it exports carries MOSAIC_API.
#pragma once

#define MOSAIC_API __attribute__((visibility("default")))
