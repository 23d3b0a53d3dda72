#pragma once
// Which of SDL's renderers a window draws with. A GPU draws the game's frame for almost
// nothing, but where GL is itself a rasteriser on the CPU (Mesa's llvmpipe in a virtual
// machine, a remote desktop, a laptop without its driver) SDL's own software renderer draws
// the same frame for a small part of the work and memory. Players and benchmarks may name a
// renderer instead. No SDL types, so the command line can check a name before any window.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pw {

// "auto" (the choice above), "software", and SDL's other render drivers built in here.
std::vector<std::string> RendererNames();
// Empty when `name` is one of RendererNames(); else a message that lists them.
std::string RendererNameError(const std::string& name);

// Whether a GL_RENDERER string names a rasteriser that runs on the CPU.
bool IsSoftwareRasteriser(std::string_view glRenderer);
// Whether `dev` shows a device node a GPU driver draws through. Without one a GL context can
// only be a CPU rasteriser, so "auto" need not load GL at all to find out.
bool HasGpuDevice(const std::filesystem::path& dev = "/dev");

}  // namespace pw
