#pragma once
// Step sequences: C++20 coroutines that run over several frames.
//
// A Task starts eagerly: calling the coroutine runs it up to its first wait. It then
// sleeps in the Scheduler until game time, the next frame or the next physics step
// wakes it. Whoever holds the Task object owns the coroutine frame: a component keeps
// its tasks in a TaskList, and destroying the list destroys the frames, so a step
// sequence never outlives the objects it touches. Awaiting another Task makes the
// awaiting frame its owner and resumes it when the inner one finishes.
//
// An exception ends the sequence it was thrown in (an awaiting sequence receives it from
// its co_await, so the whole chain ends) and nothing else: the sequence a component started
// logs it with its owner's name, and the frame loop goes on.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <queue>
#include <string>
#include <utility>
#include <vector>

namespace pw {

class Scheduler;
class TaskList;

namespace detail {
// Whether a sequence still runs, shared by its frame, its waits and the sequence awaiting it,
// so the scheduler can tell a wait whose frame has been destroyed. Step sequences live on the
// main thread only: the count is a plain one, not the atomic one of a shared_ptr that every
// wait would pay for twice.
class TaskLife {
public:
    TaskLife() = default;
    static TaskLife New() {
        TaskLife life;
        life.state = new State;
        return life;
    }
    TaskLife(const TaskLife& o) noexcept : state(o.state) {
        if (state) ++state->refs;
    }
    TaskLife(TaskLife&& o) noexcept : state(std::exchange(o.state, nullptr)) {}
    TaskLife& operator=(TaskLife o) noexcept {
        std::swap(state, o.state);
        return *this;
    }
    ~TaskLife() {
        if (state && --state->refs == 0) delete state;
    }
    bool alive() const { return state && state->alive; }
    void End() {
        if (state) state->alive = false;
    }

private:
    struct State {
        bool alive = true;
        uint32_t refs = 1;
    };
    State* state = nullptr;
};
}  // namespace detail

class Task {
public:
    struct promise_type {
        detail::TaskLife life = detail::TaskLife::New();
        std::coroutine_handle<> continuation;
        detail::TaskLife continuationLife;
        bool done = false;
        std::exception_ptr error;  // what ended the sequence early, until someone reports it
        TaskList* list = nullptr;  // the list that started it, which can name its owner

        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_never initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                promise_type& p = h.promise();
                p.done = true;
                // A stopped awaiting sequence is not resumed; its frame goes when its owner does.
                if (auto next = p.continuation; next && p.continuationLife.alive()) return next;
                if (p.error && !p.continuation && p.list) ReportError(p);
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
        ~promise_type() { life.End(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : handle(h) {}
    Task(Task&& other) noexcept : handle(std::exchange(other.handle, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            Reset();
            handle = std::exchange(other.handle, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { Reset(); }

    bool Done() const { return !handle || handle.promise().done; }
    bool Valid() const { return static_cast<bool>(handle); }
    void Reset() {
        if (handle) handle.destroy();
        handle = {};
    }
    // Stops the sequence without destroying its frame, which may be running right now.
    void Cancel() {
        if (handle) handle.promise().life.End();
    }

    // co_await task: finishes at once when it already ran to its end.
    bool await_ready() const noexcept { return Done(); }
    template <class Promise>
    void await_suspend(std::coroutine_handle<Promise> awaiting) noexcept {
        handle.promise().continuation = awaiting;
        handle.promise().continuationLife = awaiting.promise().life;
    }
    // The awaiting sequence ends with the exception that ended the awaited one.
    void await_resume() const {
        if (handle && handle.promise().error) std::rethrow_exception(std::exchange(handle.promise().error, nullptr));
    }

private:
    friend class TaskList;
    // Logs the exception that ended a started sequence, with its owner's name.
    static void ReportError(promise_type& promise) noexcept;
    Handle handle;
};

// Where sleeping step sequences wait. One per world; resumed by the frame loop.
class Scheduler {
public:
    // Game time as the clock last set it.
    double Now() const { return now; }

    void AddTimed(double wakeAt, std::coroutine_handle<> h, detail::TaskLife life);
    void AddNextFrame(std::coroutine_handle<> h, detail::TaskLife life);
    void AddPhysicsStep(std::coroutine_handle<> h, detail::TaskLife life);

    // Called by the frame loop.
    void SetNow(double gameTime) { now = gameTime; }
    void ResumeFrameWaiters();      // next-frame waits registered before this call, then due timed waits
    void ResumePhysicsWaiters();    // physics-step waits registered before this call
    void Clear();

private:
    struct Entry {
        std::coroutine_handle<> handle;
        detail::TaskLife life;
    };
    struct TimedEntry {
        double wakeAt;
        uint64_t order;  // ties resume in the order they went to sleep
        Entry entry;
        bool operator>(const TimedEntry& o) const {
            return wakeAt != o.wakeAt ? wakeAt > o.wakeAt : order > o.order;
        }
    };
    static void ResumeIfAlive(const Entry& e);

    double now = 0;
    uint64_t nextOrder = 0;
    std::priority_queue<TimedEntry, std::vector<TimedEntry>, std::greater<>> timed;
    std::vector<Entry> frame, physics, swap, physicsDue;
};

namespace detail {
template <class Promise>
TaskLife LifeOf(std::coroutine_handle<Promise> h) {
    return h.promise().life;
}
}  // namespace detail

// co_await Wait(scheduler, seconds): resumes in the first frame at which game time has
// advanced by at least that much. Zero or negative waits still yield to the next frame.
struct WaitSeconds {
    Scheduler* scheduler;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const {
        scheduler->AddTimed(scheduler->Now() + seconds, h, detail::LifeOf(h));
    }
    void await_resume() const noexcept {}
};

struct WaitNextFrame {
    Scheduler* scheduler;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const { scheduler->AddNextFrame(h, detail::LifeOf(h)); }
    void await_resume() const noexcept {}
};

struct WaitPhysicsStep {
    Scheduler* scheduler;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const { scheduler->AddPhysicsStep(h, detail::LifeOf(h)); }
    void await_resume() const noexcept {}
};

// The tasks a component started. Finished tasks are dropped on the next start.
class TaskList {
public:
    // Names the owner in the log line of a sequence that ended with an exception.
    using DescribeOwner = std::string (*)(const void* owner);
    void SetOwner(const void* who, DescribeOwner describe) {
        owner = who;
        describeOwner = describe;
    }
    std::string OwnerName() const { return describeOwner ? describeOwner(owner) : std::string("a step sequence"); }

    Task& Start(Task task);
    // Safe from inside one of these tasks: they stop at once and their frames are freed
    // at the end of the frame.
    void StopAll();
    size_t Running() const;

private:
    std::vector<Task> tasks;
    const void* owner = nullptr;
    DescribeOwner describeOwner = nullptr;
};

// Frames of stopped tasks, freed by the frame loop when no step sequence is running.
void FreeStoppedTasks();

}  // namespace pw
