/*
 * Keeps a key/value map in memory and passes its changes to a SettingsFile on one writer thread. A
 * write updates the map and joins the queue under the mutex, then waits a bounded time; the writer
 * copies the queue, commits the copy with the mutex released, and removes what was stored. Reads
 * look at the map alone. One condition variable carries signals both ways, so each wait checks its
 * own predicate. The file is opened and read before the thread starts, and closing joins the
 * thread.
 */
#include "platform/StoredSettings.h"

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/Log.h"
#include "platform/SettingsFile.h"

namespace pw {

namespace {

// How long a setter waits for its own commit: the disk's time, which is short unless the
// machine is in trouble. Waiting for another program's lock is never part of it.
constexpr std::chrono::seconds kDiskWait{5};

// Test-only: the writer kills its own process right after this many commits, so a test can
// stop the game at exactly the moment a result has reached the disk.
int KillAfterCommits() {
    const char* text = std::getenv("PUZZLEWICK_TEST_KILL_AFTER_COMMIT");
    // Text that is not a number also gives 0, which Run takes as no kill at all.
    return text ? std::atoi(text) : 0;
}

// The caller holds the mutex. Changes apply in order, so a DeleteAll followed by a Set leaves just
// that one key.
void ApplyInMemory(StoredValues& values, const StoredSettings::Batch& batch) {
    using Kind = StoredSettings::Batch::Kind;
    for (const StoredSettings::Batch::Change& change : batch.changes) {
        switch (change.kind) {
            case Kind::Set: values.insert_or_assign(change.key, change.value); break;
            case Kind::Raise: {
                auto at = values.find(change.key);
                // Null for a missing key and for a value of another type, and both then take the
                // new number. Held 7, raising to 5 keeps 7 and raising to 9 stores 9.
                const int* held = at == values.end() ? nullptr : std::get_if<int>(&at->second);
                if (!held || *held < std::get<int>(change.value)) values.insert_or_assign(change.key, change.value);
                break;
            }
            case Kind::Delete:
                if (auto at = values.find(change.key); at != values.end()) values.erase(at);
                break;
            case Kind::DeleteAll: values.clear(); break;
        }
    }
}

}  // namespace

StoredSettings::Batch& StoredSettings::Batch::SetInt(std::string_view key, int value) {
    changes.push_back({Kind::Set, std::string(key), value});
    return *this;
}

StoredSettings::Batch& StoredSettings::Batch::SetFloat(std::string_view key, float value) {
    changes.push_back({Kind::Set, std::string(key), value});
    return *this;
}

StoredSettings::Batch& StoredSettings::Batch::SetString(std::string_view key, std::string_view value) {
    changes.push_back({Kind::Set, std::string(key), std::string(value)});
    return *this;
}

StoredSettings::Batch& StoredSettings::Batch::RaiseInt(std::string_view key, int value) {
    changes.push_back({Kind::Raise, std::string(key), value});
    return *this;
}

StoredSettings::Batch& StoredSettings::Batch::DeleteKey(std::string_view key) {
    // The 0 only fills the value slot; ApplyInMemory does not read it for a delete.
    changes.push_back({Kind::Delete, std::string(key), 0});
    return *this;
}

// The mutex guards the map, queue, counters, flags and problem once the writer runs. patience and
// filePath are fixed before that, so they are read without it.
struct StoredSettings::Impl {
    Patience patience;
    std::unique_ptr<SettingsFile> file;  // null for a store in memory by choice
    std::string filePath;                // empty unless the file takes writes

    mutable std::mutex mutex;
    std::condition_variable changed;
    StoredValues values;
    std::atomic<uint64_t> changeCount{0};  // read without the lock, written under it
    std::deque<Batch> queue;  // written, not yet on the disk
    // Running totals that serve as tickets: with 5 committed and 2 still queued, the next batch is
    // number 8 and is stored once committed reaches 8.
    uint64_t queued = 0;      // batches ever queued
    uint64_t committed = 0;   // of those, how many reached the disk
    bool waitingForLock = false;
    bool stopping = false;
    std::string problem;
    int killAfter = 0;
    int commits = 0;
    std::thread writer;

    void Open(const std::string& folder) {
        file = std::make_unique<SettingsFile>(folder, patience.lockWait);
        problem = file->problem();
        if (file->mode() != SettingsFile::Mode::Unusable && !file->ReadAll(values))
            Log::Error("StoredSettings: starting from the values that could be read");
        // A read-only file has given its values by now; with no writer and an empty filePath,
        // later changes stay in memory.
        if (file->mode() != SettingsFile::Mode::Writable) return;
        filePath = file->path();
        killAfter = KillAfterCommits();
        // Started last, because Run uses the members set above.
        writer = std::thread([this] { Run(); });
    }

    void Close() {
        if (!writer.joinable()) return;
        {
            // Setting the flag under the mutex keeps the writer from missing it between testing
            // its predicate and going to sleep.
            std::lock_guard lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        writer.join();
        // The writer has ended, so the queue is read without the lock; what remains is what its
        // final attempt could not store.
        if (!queue.empty())
            TellOnStderr("progress could not be saved: " + problem + " (" + filePath + "); the last " +
                         std::to_string(queue.size()) + " change(s) of this run are lost");
    }

    void Write(Batch batch) {
        if (batch.empty()) return;
        std::unique_lock lock(mutex);
        ApplyInMemory(values, batch);
        changeCount.fetch_add(1, std::memory_order_release);
        // Without a writer nothing would drain the queue, so the change ends in memory, already
        // counted.
        if (!writer.joinable()) return;
        queue.push_back(std::move(batch));
        const uint64_t mine = ++queued;
        changed.notify_all();
        // The wait releases the mutex, which the writer needs to take the batch. While a problem
        // stands, further writes return at once instead of waiting on each retry.
        changed.wait_for(lock, kDiskWait, [&] { return committed >= mine || waitingForLock || !problem.empty(); });
    }

    void Run() {
        std::unique_lock lock(mutex);
        while (true) {
            changed.wait(lock, [&] { return !queue.empty() || stopping; });
            // Stopping with batches still queued falls through to one more commit.
            if (queue.empty()) return;
            // Everything queued so far goes in one transaction: fewer fsyncs, and a batch
            // stays whole because it is never split.
            std::vector<Batch> work(queue.begin(), queue.end());
            // Sampled before unlocking: if stopping is set during a commit with the ordinary wait,
            // that attempt does not count as the last, and a failure is followed by one with
            // exitWait.
            const bool last = stopping;
            // Reads and writes go on during the commit, and the callback below can lock the mutex
            // itself without deadlock.
            lock.unlock();
            std::string why;
            const bool ok = file->Commit(work, last ? patience.exitWait : patience.lockWait, [this] {
                {
                    std::lock_guard waiting(mutex);
                    waitingForLock = true;
                }
                changed.notify_all();
            }, why);
            lock.lock();
            waitingForLock = false;
            if (ok) {
                // Batches that arrived during the commit sit at the back. With 3 copied and 2
                // added since, the first 3 go and 2 remain.
                queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(work.size()));
                committed += work.size();
                if (!problem.empty()) {
                    problem.clear();
                    TellOnStderr("progress is being saved again to " + filePath);
                }
                changed.notify_all();
                if (killAfter > 0 && ++commits == killAfter) std::raise(SIGKILL);
                continue;
            }
            // Retries that fail for the same reason are not announced again.
            if (problem != why) {
                problem = why;
                TellOnStderr("progress could not be saved: " + why + " (" + filePath + "); " +
                             (last ? "giving up" : "trying again"));
            }
            changed.notify_all();
            if (last) return;
            // The failed batches stay queued, so the next attempt takes them along with newer
            // ones. Closing cuts the pause short.
            changed.wait_for(lock, patience.retryPause, [&] { return stopping; });
        }
    }
};

StoredSettings::StoredSettings(const std::string& folder) : StoredSettings(folder, Patience{}) {}

StoredSettings::StoredSettings(const std::string& folder, Patience patience) : impl(std::make_unique<Impl>()) {
    // Must precede Open, which hands lockWait to the file.
    impl->patience = patience;
    impl->Open(folder);
}

StoredSettings::StoredSettings() : impl(std::make_unique<Impl>()) {}

StoredSettings::~StoredSettings() { impl->Close(); }

namespace {
// The type must match exactly, with no conversion: 3 stored as an integer reads as the fallback
// through GetFloat. The result is copied while the lock is held.
template <typename T>
T Lookup(const StoredValues& values, std::mutex& mutex, std::string_view key, T fallback) {
    std::lock_guard lock(mutex);
    auto at = values.find(key);
    if (at == values.end()) return fallback;
    const T* held = std::get_if<T>(&at->second);
    return held ? *held : fallback;
}
}  // namespace

int StoredSettings::GetInt(std::string_view key, int defaultValue) const {
    return Lookup(impl->values, impl->mutex, key, defaultValue);
}

float StoredSettings::GetFloat(std::string_view key, float defaultValue) const {
    return Lookup(impl->values, impl->mutex, key, defaultValue);
}

std::string StoredSettings::GetString(std::string_view key, std::string_view defaultValue) const {
    return Lookup(impl->values, impl->mutex, key, std::string(defaultValue));
}

// The setter returns a reference to the temporary, so the move spares a copy of its changes.
void StoredSettings::SetInt(std::string_view key, int value) { Write(std::move(Batch().SetInt(key, value))); }

void StoredSettings::SetFloat(std::string_view key, float value) { Write(std::move(Batch().SetFloat(key, value))); }

void StoredSettings::SetString(std::string_view key, std::string_view value) {
    Write(std::move(Batch().SetString(key, value)));
}

bool StoredSettings::HasKey(std::string_view key) const {
    std::lock_guard lock(impl->mutex);
    return impl->values.find(key) != impl->values.end();
}

void StoredSettings::DeleteKey(std::string_view key) { Write(std::move(Batch().DeleteKey(key))); }

// Queued like other changes, so it keeps its place between earlier and later writes.
void StoredSettings::DeleteAll() {
    Batch all;
    all.changes.push_back({Batch::Kind::DeleteAll, {}, 0});
    Write(std::move(all));
}

void StoredSettings::Write(Batch batch) { impl->Write(std::move(batch)); }

void StoredSettings::Save() {
    std::unique_lock lock(impl->mutex);
    // Taking the total now keeps batches queued later from prolonging the wait. A store without a
    // writer has both counters at 0 and returns at once.
    const uint64_t all = impl->queued;
    impl->changed.wait_for(lock, kDiskWait,
                           [&] { return impl->committed >= all || impl->waitingForLock || !impl->problem.empty(); });
}

uint64_t StoredSettings::changes() const { return impl->changeCount.load(std::memory_order_acquire); }

bool StoredSettings::persistent() const { return !impl->filePath.empty(); }

const std::string& StoredSettings::path() const { return impl->filePath; }

std::string StoredSettings::saveProblem() const {
    std::lock_guard lock(impl->mutex);
    // Returned as a copy, since the writer may change the text once the lock is gone.
    return impl->problem;
}

}  // namespace pw
