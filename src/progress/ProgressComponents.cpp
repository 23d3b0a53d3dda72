/*
 * Ties the names InitScript and LIFESAddCounter to the classes the loader creates for them.
 */
#include "progress/ProgressComponents.h"

#include "platform/Prefab.h"
#include "progress/InitScript.h"
#include "progress/LIFESAddCounter.h"

void RegisterProgressComponents() {
    pw::ComponentRegistry::Register<InitScript>("InitScript");
    pw::ComponentRegistry::Register<LIFESAddCounter>("LIFESAddCounter");
}
