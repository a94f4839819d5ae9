# test_dbi_sqlite: the SQLite provider's objects beside qxfeat's, and SQLite
# itself, through which the tests make and read back their database files.
# Every *_test.cpp of this folder is part of the program.
target_link_libraries(${target} PRIVATE qxdbi_sqlite_obj SQLite::SQLite3)
