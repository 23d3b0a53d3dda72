# The level controller through the real "game" scene, headless.
pw_test(level_tests
  ${CMAKE_CURRENT_LIST_DIR}/LevelManagerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameEventTest.cpp
)
