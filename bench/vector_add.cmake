# Appending objects through CVectorAdd: the time for 200,000 strings against
# the time for 100,000 shows whether finding reusable strings stays flat.
if(TARGET krv_main AND TARGET krv_llne)
  krv_add_benchmark(vector_add_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/vector_add_bench.cpp
    LIBS krv_main krv_llne)
endif()
