# Raster renderers: KIF images (strip, tiled, seismic profiles) and QAF images.
list(APPEND display_sources
  src/raster_values.cpp
  src/raster_render.cpp
  src/qaf_render.cpp)
list(APPEND display_test_sources
  tests/raster_render_test.cpp)
