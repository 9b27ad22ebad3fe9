// Export marker of the krv_llne library: everything it exports carries LLNE_API.
#pragma once

#define LLNE_API __attribute__((visibility("default")))
