# KIF line reads of tiled and strip images through C_KIF against a plain
# sequential read of the same files.
if(TARGET krv_main AND TARGET krv_llne)
  krv_add_benchmark(kif_io_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/kif_io_bench.cpp
    LIBS krv_main krv_llne)
endif()
