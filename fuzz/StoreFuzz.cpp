// The settings store opened on whatever a player's settings.db has become: a damaged copy,
// another program's database, a file cut short. Opening it must leave a usable store, and
// a value written to it must read back, now and after the next start.

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "FuzzSupport.h"
#include "platform/StoredSettings.h"

namespace {

// In memory-backed /dev/shm where there is one: every write is synced, and a disk would
// make each input wait for it.
const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        std::error_code error;
        const std::filesystem::path shm("/dev/shm");
        const auto base = std::filesystem::is_directory(shm, error) ? shm : std::filesystem::temp_directory_path();
        return base / ("puzzlewick-fuzz-store-" + std::to_string(getpid()));
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path& folder = Folder();
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    std::filesystem::create_directories(folder, error);
    {
        std::ofstream file(folder / "settings.db", std::ios::binary);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    bool persistent = false;
    {
        pw::StoredSettings store(folder.string());
        // What a start reads, whatever the file holds.
        store.GetInt("OpenLevel", 0);
        store.GetString("PlayerName");
        store.GetFloat("Volume", 1);
        store.HasKey("Level.001.StarsCount");

        store.SetInt("OpenLevel", 7);
        store.SetString("PlayerName", "fuzz");
        store.DeleteKey("Score1");
        store.Save();
        fuzz::Require(store.GetInt("OpenLevel", 0) == 7, "a value just written does not read back");
        fuzz::Require(store.GetString("PlayerName") == "fuzz", "a text just written does not read back");
        fuzz::Require(!store.HasKey("Score1"), "a key just deleted is still there");
        persistent = store.persistent();
    }
    if (persistent) {
        pw::StoredSettings again(folder.string());
        fuzz::Require(!again.persistent() || again.GetInt("OpenLevel", 0) == 7,
                      "a value written did not survive the restart");
    }
    std::filesystem::remove_all(folder, error);
    return 0;
}
