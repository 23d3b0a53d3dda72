#pragma once
// Registers the components of the service's content (version check, background, solid-block
// pictures, advertisement pop-up, terms of service and links) for scenes and templates.

namespace online {
void RegisterContentComponents();
}  // namespace online
