# The puzzlewick program as a player or a designer runs it: a real process, a real data folder.
pw_test(app_tests
  ${CMAKE_CURRENT_LIST_DIR}/ProgramTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LevelFileTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScriptRunnerTest.cpp
)
target_compile_definitions(app_tests PRIVATE PW_PROGRAM="$<TARGET_FILE:puzzlewick>")
add_dependencies(app_tests puzzlewick)

pw_window_test(app_window_tests ${CMAKE_CURRENT_LIST_DIR}/ScreenshotTest.cpp)

# The player's progress across real runs of the program, killed ones too.
pw_test(app_progress_tests
  ${CMAKE_CURRENT_LIST_DIR}/ProgressTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DurabilityTest.cpp
)
target_compile_definitions(app_progress_tests PRIVATE PW_PROGRAM="$<TARGET_FILE:puzzlewick>")
target_link_libraries(app_progress_tests PRIVATE PkgConfig::SQLITE)
add_dependencies(app_progress_tests puzzlewick)
