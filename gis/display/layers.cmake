# GIS layer list, map file identification, stroke-symbol libraries and
# assets.
list(APPEND display_sources
  src/gis_layers.cpp
  src/map_file_id.cpp
  src/stroke_symbols.cpp
  src/assets.cpp)
list(APPEND display_test_sources
  tests/map_file_id_test.cpp
  tests/gis_layers_test.cpp
  tests/stroke_symbols_test.cpp
  tests/assets_test.cpp)
