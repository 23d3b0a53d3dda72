// Stand-in device factories for builds without the desktop backend.
#include "platform/Devices.h"

namespace pw {
std::unique_ptr<RenderDevice> OpenWindow(const std::string&, std::string& why) {
    why = "this build has no window backend";
    return nullptr;
}
std::unique_ptr<AudioDevice> OpenSpeaker(std::string& why) {
    why = "this build has no audio backend";
    return nullptr;
}
}  // namespace pw
