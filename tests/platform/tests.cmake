# The desktop devices: a real window under Xvfb, the mixer on the dummy driver, the synthesiser.
pw_window_test(platform_window_tests ${CMAKE_CURRENT_LIST_DIR}/SdlRenderDeviceTest.cpp)
pw_test(platform_devices_tests ${CMAKE_CURRENT_LIST_DIR}/SdlAudioDeviceTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SoundSynthTest.cpp)
# The screenshot test reads its PNG back with SDL_image; the audio tests drive the mixer.
target_link_libraries(platform_window_tests PRIVATE PkgConfig::SDL2)
target_link_libraries(platform_devices_tests PRIVATE PkgConfig::SDL2)
