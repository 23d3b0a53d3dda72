# The shape detector, the flood search, the possible-move search and the board fill.
set(PW_BOARD_MATCHES
  ${CMAKE_CURRENT_SOURCE_DIR}/Combine.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CombineManager.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/SquareMatches.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/BoardMatches.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/BoardFill.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/AI.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/MatchHooks.cpp
)
