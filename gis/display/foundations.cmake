# GIS records and tables, image windows and their view, the pixel buffer,
# drawing primitives and spline curves.
list(APPEND display_sources
  src/gis_tables.cpp
  src/display_support.cpp
  src/image_window.cpp
  src/image_io.cpp
  src/cursor.cpp
  src/primitives.cpp
  src/spline.cpp)
list(APPEND display_test_sources
  tests/gis_records_test.cpp
  tests/image_window_test.cpp
  tests/image_io_test.cpp
  tests/primitives_test.cpp
  tests/spline_test.cpp)
