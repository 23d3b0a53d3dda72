# The menus and on-screen lines through the real "game" scene, headless.
pw_test(ui_tests
  ${CMAKE_CURRENT_LIST_DIR}/SaveWarningTest.cpp
)
