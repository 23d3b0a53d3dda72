# cells tests
pw_test(board_cells_tests ${CMAKE_CURRENT_LIST_DIR}/SquareTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ItemTest.cpp ${CMAKE_CURRENT_LIST_DIR}/BoardConstructionTest.cpp ${CMAKE_CURRENT_LIST_DIR}/BoardNotationTest.cpp)
