# Vector sets drawn into a 1920 x 1080 image window: line objects, area
# fills and numeric labels with their overlap test.
if(TARGET krv_main AND TARGET krv_llne)
  krv_add_benchmark(vector_render_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/vector_render_bench.cpp
    LIBS krv_main krv_llne platform_gdi platform_messages)
endif()
