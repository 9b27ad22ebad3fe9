# Layer rendering into image windows, the per-window layer settings and the
# paint pipeline with its draw callbacks.
list(APPEND display_sources
  src/layer_render.cpp
  src/paint.cpp)
list(APPEND display_test_sources
  tests/paint_test.cpp
  tests/layer_render_test.cpp
  tests/end_to_end_test.cpp)
