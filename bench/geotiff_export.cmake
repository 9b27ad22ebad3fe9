# GeoTIFF export of a KIF channel against gdal_translate converting the same
# samples (through a raw VRT of the KIF file) in the same run.
if(TARGET kifutil)
  krv_add_benchmark(geotiff_export_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/geotiff_export_bench.cpp
    LIBS kifutil krv_main)
endif()
