# MST to XVF conversion against a plain read/write copy of the same file.
if(TARGET sonvert_core)
  krv_add_benchmark(xvf_convert_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/xvf_convert_bench.cpp
    LIBS sonvert_core)
endif()
