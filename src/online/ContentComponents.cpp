/*
 * Ties the names used in scenes and templates to component types, and has to run before anything
 * that names them is loaded.
 */
#include "online/ContentComponents.h"

#include "online/AdvertControl.h"
#include "online/CheckVersion.h"
#include "online/GetBackground.h"
#include "online/SoidBlockControl.h"
#include "online/TermOfService.h"
#include "online/TestProfile.h"
#include "platform/AnimatedImage.h"
#include "platform/Prefab.h"

namespace online {

void RegisterContentComponents() {
    pw::ComponentRegistry::Register<CheckVersion>("CheckVersion");
    pw::ComponentRegistry::Register<GetBackground>("GetBackground");
    pw::ComponentRegistry::Register<SoidBlockControl>("SoidBlockControl");
    pw::ComponentRegistry::Register<SetImage>("SetImage");
    pw::ComponentRegistry::Register<AdvertControl>("AdvertControl");
    pw::ComponentRegistry::Register<TermOfService>("TermOfService");
    pw::ComponentRegistry::Register<PrivacyPolicy>("PrivacyPolicy");
    pw::ComponentRegistry::Register<ButtonController>("ButtonController");
    pw::ComponentRegistry::Register<TestProfile>("TestProfile");
    // A platform component, registered here so a template can place one itself. The advertisement
    // and the background look for an existing player before adding their own.
    pw::ComponentRegistry::Register<pw::AnimatedImage>("AnimatedImage");
}

}  // namespace online
