// The start screen's pop-ups of the service's content: the terms of service and the
// advertisement a sign-in reply offers.
#include "ui/UserControl.h"

#include "online/AdvertControl.h"
#include "platform/Log.h"
#include "platform/World.h"

void UserControl::ShowTerms(float startScale) {
    if (term.empty()) return;
    pw::GameObject* made = world().Instantiate(term, transform.get());
    if (!made) return;
    if (startScale > 0) made->localScale = {startScale, startScale, startScale};
}

void UserControl::CreateAdd() {
    if (!data || !data->popup || popupAddPref.empty()) return;
    online::AdvertControl::Create(world(), popupAddPref, transform.get(), data->popup->link.value_or(""),
                                  data->popup->image.value_or(""));
}
