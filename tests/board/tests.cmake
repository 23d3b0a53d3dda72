include(${CMAKE_CURRENT_LIST_DIR}/cells_tests.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/matches_tests.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/cascade_tests.cmake)
