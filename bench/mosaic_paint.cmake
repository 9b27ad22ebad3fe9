# Mosaic painting of a survey line from ping records to tiles in the file,
# timed against the survey's real time. The library's inner operations are
# built into the benchmark, as the mosaic tests do.
if(TARGET Mosaic)
  krv_add_benchmark(mosaic_paint_bench
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/mosaic_paint_bench.cpp
      ${CMAKE_SOURCE_DIR}/mosaic/mosaic_file.cpp
      ${CMAKE_SOURCE_DIR}/mosaic/bathy.cpp
      ${CMAKE_SOURCE_DIR}/mosaic/navigation.cpp
      ${CMAKE_SOURCE_DIR}/mosaic/ping_batch.cpp
      ${CMAKE_SOURCE_DIR}/mosaic/batch_paint.cpp
    LIBS kifutil krv_main krv_llne krv_kalman krv_mapconvert platform_base platform_messages)
endif()
