#include <cstdio>

int main() {
  std::fputs("Sonvert: the converter's dialog is not built yet.\n", stderr);
  return 1;
}
