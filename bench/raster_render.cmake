# KIF rendering into an image window against positional reads of the file
# rows the view needs.
if(TARGET krv_main AND TARGET krv_llne)
  krv_add_benchmark(raster_render_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/raster_render_bench.cpp
    LIBS krv_main krv_llne platform_gdi platform_messages)
endif()
