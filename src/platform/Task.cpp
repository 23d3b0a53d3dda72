#include "platform/Task.h"

#include <algorithm>
#include <stdexcept>

#include "platform/Log.h"

namespace pw {

void Scheduler::AddTimed(double wakeAt, std::coroutine_handle<> h, detail::TaskLife life) {
    timed.push(TimedEntry{wakeAt, nextOrder++, Entry{h, std::move(life)}});
}

void Scheduler::AddNextFrame(std::coroutine_handle<> h, detail::TaskLife life) {
    frame.push_back(Entry{h, std::move(life)});
}

void Scheduler::AddPhysicsStep(std::coroutine_handle<> h, detail::TaskLife life) {
    physics.push_back(Entry{h, std::move(life)});
}

void Scheduler::ResumeIfAlive(const Entry& e) {
    if (e.life.alive()) e.handle.resume();
}

void Scheduler::ResumeFrameWaiters() {
    // A task resumed here that waits for the next frame again must not run twice now.
    swap.clear();
    swap.swap(frame);
    for (const Entry& e : swap) ResumeIfAlive(e);
    swap.clear();

    // Only waits that were already due when the pass began, so a Wait(0) issued from a
    // woken task sleeps until the next frame instead of spinning here.
    const uint64_t orderLimit = nextOrder;
    while (!timed.empty() && timed.top().wakeAt <= now + 1e-9 && timed.top().order < orderLimit) {
        Entry e = timed.top().entry;
        timed.pop();
        ResumeIfAlive(e);
    }
}

void Scheduler::ResumePhysicsWaiters() {
    // The two lists trade places, so neither gives its buffer back every step. A physics
    // step never runs inside another, so the spare list is free here.
    physicsDue.clear();
    physicsDue.swap(physics);
    for (const Entry& e : physicsDue) ResumeIfAlive(e);
    physicsDue.clear();
}

void Scheduler::Clear() {
    timed = {};
    frame.clear();
    physics.clear();
}

void Task::ReportError(promise_type& promise) noexcept {
    std::exception_ptr error = std::exchange(promise.error, nullptr);
    std::string what = "an exception that is not a std::exception";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    try {
        Log::Error("step sequence of " + promise.list->OwnerName() + " stopped: " + what);
    } catch (...) {
        // Out of memory while reporting: the sequence is over all the same.
    }
}

Task& TaskList::Start(Task task) {
    std::erase_if(tasks, [](const Task& t) { return t.Done(); });
    if (task.handle) {
        task.handle.promise().list = this;
        // It ran to its end before it was handed over, ended by an exception.
        if (task.Done() && task.handle.promise().error) Task::ReportError(task.handle.promise());
    }
    tasks.push_back(std::move(task));
    return tasks.back();
}

namespace {
std::vector<Task>& Stopped() {
    static std::vector<Task> stopped;
    return stopped;
}
}  // namespace

void TaskList::StopAll() {
    for (Task& t : tasks) {
        t.Cancel();
        Stopped().push_back(std::move(t));
    }
    tasks.clear();
}

void FreeStoppedTasks() {
    std::vector<Task> freeing;
    freeing.swap(Stopped());
}

size_t TaskList::Running() const {
    return static_cast<size_t>(std::count_if(tasks.begin(), tasks.end(), [](const Task& t) { return !t.Done(); }));
}

}  // namespace pw
