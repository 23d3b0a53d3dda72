# The shape detector, the flood search and the possible-move search with the board fill.
pw_test(board_matches_tests
  ${CMAKE_CURRENT_LIST_DIR}/CombineManagerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FloodSearchTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AITest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BoardFillTest.cpp
)
