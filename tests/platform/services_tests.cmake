# Tests of the seam's services: stored settings, log, random, resources, system.
pw_test(platform_services_tests
  ${CMAKE_CURRENT_LIST_DIR}/StoredSettingsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SettingsFileTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LogTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RandomTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ResourcesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SystemServicesTest.cpp
)
# The store's tests open its file with SQLite directly, as another program would.
target_link_libraries(platform_services_tests PRIVATE PkgConfig::SQLITE)
