#pragma once
// Periodic tasks: C++20 coroutines owned by a component, resumed once per frame after the
// every-frame hooks once their wait is over.
#include "engine/scene/names.hpp"
#include "engine/scene/value.hpp"

#include <coroutine>
#include <cstdint>
#include <exception>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

class TaskScheduler;

// Something a task can wait for, such as a download in flight.
class Pending {
 public:
  virtual ~Pending() = default;
  virtual bool done() const = 0;
};

struct Wake {
  enum class Kind { now, frame, seconds, pending } kind = Kind::now;
  std::int64_t frame = 0;
  double at = 0.0;
  const Pending* pending = nullptr;
};

class Task {
 public:
  struct promise_type {
    TaskScheduler* scheduler = nullptr;
    Wake wake;
    std::exception_ptr error;

    Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle h) : handle_(h) {}
  Task(Task&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Task& operator=(Task&& o) noexcept;
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task();

  Handle release() { return std::exchange(handle_, {}); }

 private:
  Handle handle_;
};

// co_await wait_seconds(s): resumes on the first frame at least s scene seconds later.
struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h) const noexcept;
  void await_resume() const noexcept {}
};
// co_await next_frame(): resumes in the next frame's task pass.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h) const noexcept;
  void await_resume() const noexcept {}
};
// co_await wait_for(request): resumes once request.done() holds; the request must outlive the wait.
struct WaitFor {
  const Pending* pending;
  bool await_ready() const noexcept { return pending == nullptr || pending->done(); }
  void await_suspend(Task::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

inline WaitSeconds wait_seconds(float s) { return {s}; }
inline NextFrame next_frame() { return {}; }
inline WaitFor wait_for(const Pending& p) { return {&p}; }

class TaskScheduler {
 public:
  explicit TaskScheduler(World& world) : world_(world) {}
  ~TaskScheduler();
  TaskScheduler(const TaskScheduler&) = delete;
  TaskScheduler& operator=(const TaskScheduler&) = delete;

  // Runs the task up to its first wait, then keeps it until it ends or is stopped.
  void start(Component& owner, NameId name, Task task);
  void stop(const Component& owner, NameId name);
  void stop_all(const Component& owner);
  bool running(const Component& owner, NameId name) const;
  std::size_t count() const;
  void resume_due();
  void collect();

  double now() const;
  std::int64_t frame() const;

 private:
  struct Record {
    ComponentHandle owner;
    NameId name;
    Task::Handle handle;
    bool dead;
    Wake wake;  // the task's wait, copied when it suspends
  };
  // Whether the clock alone says a wait is over; requests are always worth asking.
  bool due_by_clock(const Wake& w) const;
  bool due(const Wake& w) const;
  void run(std::size_t i);
  void kill(std::size_t i);
  void forget(const ComponentHandle& owner, std::size_t i);
  void renumber(const ComponentHandle& owner, std::size_t from, std::size_t to);

  World& world_;
  // In start order, which is the order they are resumed in; dead ones are removed by collect().
  std::vector<Record> records_;
  // The live records of each owner, by index: stopping an owner's tasks does not walk the others.
  std::unordered_map<ComponentHandle, std::vector<std::size_t>> by_owner_;
  std::size_t dead_ = 0;
  std::size_t first_dead_ = 0;  // no dead record before it
  int depth_ = 0;
};

}  // namespace engine
