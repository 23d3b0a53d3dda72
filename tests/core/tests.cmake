# Enumerations, goal lists, the level text loader and the shipped levels.
pw_test(core_tests
  ${CMAKE_CURRENT_LIST_DIR}/EnumNamesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LevelTextLoaderTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TargetObjectTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShippedLevelsTest.cpp)
target_link_libraries(core_tests PRIVATE pw_core)
