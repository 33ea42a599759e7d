#pragma once
// Periodic tasks: C++20 coroutines owned by a component, resumed once per frame after the
// every-frame hooks once their wait is over.
#include "engine/core/value.hpp"
#include "engine/scene/names.hpp"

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

// Tasks waiting for a time sleep on a timing wheel of short slots, those waiting longer than its turn
// on a far list, so that a frame looks only at the slots it passes, at the tasks they wake and at those
// that wait for the next frame or for a request. Records sit in intrusive lists, so that stopping a task
// unlinks it at once. The tasks due in one frame are resumed in the order they were started.
class TaskScheduler {
 public:
  explicit TaskScheduler(World& world);
  ~TaskScheduler();
  TaskScheduler(const TaskScheduler&) = delete;
  TaskScheduler& operator=(const TaskScheduler&) = delete;

  // Runs the task up to its first wait, then keeps it until it ends or is stopped.
  void start(Component& owner, NameId name, Task task);
  void stop(const Component& owner, NameId name);
  void stop_all(const Component& owner);
  bool running(const Component& owner, NameId name) const;
  std::size_t count() const { return live_; }
  void resume_due();
  void collect();

  double now() const;
  std::int64_t frame() const;

 private:
  using Slot = std::uint32_t;
  static constexpr Slot no_slot = ~Slot{0};
  static constexpr std::uint32_t wheel_slots = 256;  // of 1/64 s: a turn of 4 s
  static constexpr std::uint32_t far_list = wheel_slots;
  static constexpr std::uint32_t polled_list = wheel_slots + 1;  // the next frame, requests
  static constexpr std::uint32_t no_list = ~std::uint32_t{0};

  struct Record {
    ComponentHandle owner;
    NameId name;
    Task::Handle handle;
    std::uint64_t order = 0;  // start order; a slot taken again gets a new one
    Wake wake;                // the task's wait, copied when it suspends
    bool dead = true;
    std::uint32_t list = no_list;
    Slot prev = no_slot;
    Slot next = no_slot;
  };
  struct Due {
    std::uint64_t order;
    Slot slot;
  };

  Slot take_slot();
  void link(Slot s, std::uint32_t list);
  void unlink(Slot s);
  void enqueue(Slot s);
  // Far tasks whose wake now lies within the wheel's turn move onto it.
  void bring_near();
  // Moves a list's tasks (with only_woken, those whose time has come) to the pass.
  void take(std::uint32_t list, bool only_woken);
  void gather_due();
  // Whether the clock alone says a wait is over; requests are always worth asking.
  bool due_by_clock(const Wake& w) const;
  bool due(const Wake& w) const;
  void resume(Slot s);
  void run(Slot s);
  void kill(Slot s, bool forget_owner = true);
  void forget(const ComponentHandle& owner, Slot s);

  World& world_;
  // Slots never move, so that the lists and the owner index keep naming them; freed by collect().
  std::vector<Record> records_;
  std::vector<Slot> free_;
  std::vector<Slot> dead_;   // stopped; their coroutines are destroyed by collect()
  std::vector<Slot> heads_;  // the wheel's slots, the far list, the polled list
  std::int64_t cursor_ = 0;  // the wheel's current slot, in 1/64 s since the scene's start
  std::int64_t far_first_;   // the earliest wake slot on the far list
  std::vector<Due> due_;     // the pass's tasks
  // The live records of each owner: stopping an owner's tasks does not walk the others.
  std::unordered_map<ComponentHandle, std::vector<Slot>> by_owner_;
  std::uint64_t next_order_ = 1;
  std::size_t live_ = 0;
  int depth_ = 0;
};

}  // namespace engine
