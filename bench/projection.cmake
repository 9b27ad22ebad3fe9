# Projections forward and inverse through LL_2_NE / NE_2_LL against PROJ's
# proj_trans on the same points. libproj is used by this benchmark only.
if(TARGET krv_llne AND TARGET krv_main)
  find_package(PROJ CONFIG REQUIRED)
  krv_add_benchmark(projection_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/projection_bench.cpp
    LIBS krv_llne krv_main PROJ::proj)
endif()
