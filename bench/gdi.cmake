krv_add_benchmark(gdi_bench
  SOURCES gdi_bench.cpp
  LIBS platform_gdi platform_messages)
