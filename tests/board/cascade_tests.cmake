# The cascade and the swap gesture, played on tiny real boards.
pw_test(board_cascade_tests ${CMAKE_CURRENT_LIST_DIR}/CascadeTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SwapTest.cpp)
