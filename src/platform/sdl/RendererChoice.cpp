#include "platform/sdl/RendererChoice.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>

namespace pw {

std::vector<std::string> RendererNames() {
    std::vector<std::string> names{"auto", "software"};
    const int count = SDL_GetNumRenderDrivers();
    for (int i = 0; i < count; ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) != 0 || !info.name) continue;
        if (std::find(names.begin(), names.end(), info.name) == names.end()) names.emplace_back(info.name);
    }
    return names;
}

std::string RendererNameError(const std::string& name) {
    const std::vector<std::string> names = RendererNames();
    if (std::find(names.begin(), names.end(), name) != names.end()) return {};
    std::string list;
    for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
    return "unknown renderer \"" + name + "\" (choose " + list + ")";
}

bool IsSoftwareRasteriser(std::string_view glRenderer) {
    std::string lower(glRenderer);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // Mesa's three CPU drivers, its old fallback's own name, and the ones Windows and macOS
    // hand out when no GPU driver answers.
    for (const char* cpu : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "gdi generic", "apple software renderer"})
        if (lower.find(cpu) != std::string::npos) return true;
    return false;
}

bool HasGpuDevice(const std::filesystem::path& dev) {
#ifdef __linux__
    std::error_code ec;
    // Mesa's GPU drivers open a DRM render or card node; NVIDIA's own driver opens nvidiaN.
    for (const auto& entry : std::filesystem::directory_iterator(dev / "dri", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) return true;
    }
    for (const auto& entry : std::filesystem::directory_iterator(dev, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 6 && name.rfind("nvidia", 0) == 0 && std::isdigit(static_cast<unsigned char>(name[6]))) return true;
    }
    return false;
#else
    // Elsewhere the GL_RENDERER string alone decides.
    (void)dev;
    return true;
#endif
}

}  // namespace pw
