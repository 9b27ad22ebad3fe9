# Link tables of vector sets: dBASE attribute tables and link databases.
list(APPEND vector_sources
  ${CMAKE_CURRENT_LIST_DIR}/dbase_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mdb_links.cpp)
list(APPEND vector_test_sources
  ${CMAKE_CURRENT_LIST_DIR}/tests/dbase_table_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/mdb_links_test.cpp)
list(APPEND vector_test_libs platform_dao)
target_link_libraries(krv_main PUBLIC platform_dao)
