#pragma once
// The start screen's version label and update prompt. At scene start the label reads "V."
// and the installed version, and the service is asked for the newest one; when it is newer
// (compared part by part: 1.3.0 is newer than 1.2.10) the prompt shows. A version on either
// side that is not three whole numbers cannot be compared: it is logged and no prompt shows,
// nor does one when the request fails.

#include <optional>
#include <string>

#include "online/ContentRecords.h"
#include "platform/GameObject.h"

namespace online {

class CheckVersion : public pw::Component {
public:
    pw::ObjectRef popup;        // the update prompt, hidden until a newer version is known
    pw::ObjectRef versionText;  // the label showing "V." and the installed version
    pw::ObjectRef promptText;   // the prompt's line naming both versions
    pw::ObjectRef laterBtn;     // hides the prompt
    std::string installedVersion;  // empty: the program's own version
    std::optional<VersionData> data;
    std::optional<Version> currentVersion;  // the installed version, when it parses
    std::optional<Version> serverVersion;   // the service's, when it arrived and parses

    void Configure(const nlohmann::json& fields, pw::LoadContext& ctx) override;
    void Start() override;

    void Setversion();
    // Whether the prompt was shown in this scene.
    bool Prompted() const { return prompted; }

private:
    pw::Task GetVersion();
    void ShowPrompt();
    bool prompted = false;
};

}  // namespace online
