# Vector objects, object lists, area fills, legend swatches and labels.
list(APPEND display_sources
  src/vector_files.cpp
  src/vector_render.cpp
  src/area_fill.cpp
  src/label_render.cpp)
list(APPEND display_test_sources
  tests/vector_render_test.cpp
  tests/area_fill_test.cpp
  tests/label_render_test.cpp)
