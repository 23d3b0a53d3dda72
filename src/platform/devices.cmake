# The desktop devices: an SDL window and renderer, and an SDL_mixer speaker with the game's
# synthesised sounds.
set(PW_PLATFORM_DEVICES
  ${CMAKE_CURRENT_SOURCE_DIR}/sdl/SdlRenderDevice.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/sdl/SceneDrawer.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/sdl/PictureCache.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/sdl/TextCache.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/sdl/SdlAudioDevice.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/sdl/SoundSynth.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/sdl/SoundRecipes.cpp
)
