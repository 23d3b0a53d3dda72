# The engine seam's core: step sequences, the object tree, templates, tweens and animation.
pw_test(platform_core_tests
  ${CMAKE_CURRENT_LIST_DIR}/TaskTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WorldTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PrefabTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AnimationTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/JsonTextTest.cpp
)
