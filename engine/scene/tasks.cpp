/*
 * Runs coroutine tasks on behalf of components. A started task runs at once up to its first wait,
 * where the awaiter leaves a wake condition in the promise; the scheduler then files the task in a
 * timer wheel, a list for far times or a list polled on each pass. resume_due() collects what may
 * be due, sorts it by start order and resumes it. Stopped tasks are only marked, and collect()
 * destroys them once no task is running.
 */
#include "engine/scene/tasks.hpp"

#include "engine/scene/world.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

Task& Task::operator=(Task&& o) noexcept {
  if (this != &o) {
    // The coroutine held so far is destroyed before the new one is taken over, since a Task owns
    // its handle.
    if (handle_) handle_.destroy();
    handle_ = std::exchange(o.handle_, {});
  }
  return *this;
}

Task::~Task() {
  if (handle_) handle_.destroy();
}

// Only records when to wake, counted from the scene clock at this moment; run() picks it up after
// the suspension.
void WaitSeconds::await_suspend(Task::Handle h) const noexcept {
  auto& p = h.promise();
  p.wake = Wake{Wake::Kind::seconds, 0, p.scheduler->now() + seconds, nullptr};
}

void NextFrame::await_suspend(Task::Handle h) const noexcept {
  auto& p = h.promise();
  // The current frame is stored and the wait ends once the frame count exceeds it, so a second
  // pass in the same frame does not resume the task.
  p.wake = Wake{Wake::Kind::frame, p.scheduler->frame(), 0.0, nullptr};
}

void WaitFor::await_suspend(Task::Handle h) const noexcept {
  h.promise().wake = Wake{Wake::Kind::pending, 0, 0.0, pending};
}

namespace {

// One slot covers 1/64 of a second, so a wake at 1.5 s belongs to slot 96.
constexpr double slots_per_second = 64.0;

// The wheel slot of a wake time; waits that never end (infinite, not a number) land beyond any turn.
std::int64_t slot_of(double at) {
  const double s = std::floor(at * slots_per_second);
  // Written as a negation so that NaN, which fails every comparison, is caught too. The bounds
  // also keep the cast within 64 bits.
  if (!(s < 4.0e18)) return std::numeric_limits<std::int64_t>::max();
  return s > -4.0e18 ? static_cast<std::int64_t>(s) : std::numeric_limits<std::int64_t>::min();
}

}  // namespace

// Two lists beyond the wheel's slots: the polled one and the far one. The largest slot number
// stands for no far wait.
TaskScheduler::TaskScheduler(World& world)
    : world_(world), heads_(wheel_slots + 2, no_slot), far_first_(std::numeric_limits<std::int64_t>::max()) {}

TaskScheduler::~TaskScheduler() {
  for (Record& r : records_) {
    if (r.handle) r.handle.destroy();
  }
}

double TaskScheduler::now() const { return world_.time.scene_seconds; }
std::int64_t TaskScheduler::frame() const { return world_.time.frame_count; }

TaskScheduler::Slot TaskScheduler::take_slot() {
  if (!free_.empty()) {
    const Slot s = free_.back();
    free_.pop_back();
    return s;
  }
  records_.emplace_back();
  return static_cast<Slot>(records_.size() - 1);
}

// Takes the coroutine over from the task; an empty task is ignored. The rising order number later
// decides who runs first within a pass.
void TaskScheduler::start(Component& owner, NameId name, Task task) {
  Task::Handle h = task.release();
  if (!h) return;
  // Must be set before the first resume, because awaiters reach the clock through it.
  h.promise().scheduler = this;
  const Slot s = take_slot();
  Record& r = records_[s];
  r.owner = owner.handle();
  r.name = name;
  r.handle = h;
  r.order = next_order_++;
  r.wake = {};
  r.dead = false;
  by_owner_[owner.handle()].push_back(s);
  ++live_;
  run(s);
}

void TaskScheduler::run(Slot s) {
  Task::Handle h = records_[s].handle;
  // While the depth is above zero collect() does nothing, so a task that stops itself is not
  // destroyed while it runs.
  ++depth_;
  h.resume();
  --depth_;
  // The task may have started others, so the record is found again by its slot.
  Record& r = records_[s];
  if (h.promise().error) {
    const Component* c = r.owner.get();
    world_.log.linef("task \"{}\" of \"{}\" stopped by an error", name_of(r.name),
                     c ? c->game_object().path() : std::string("?"));
    kill(s);
  }
  if (h.done()) kill(s);
  // Covers a task that failed, finished or was stopped during its own run; none of them may be
  // queued again.
  if (r.dead) return;
  r.wake = h.promise().wake;
  enqueue(s);
}

// Inserts at the head. Order within a list does not matter, since each pass sorts what it takes.
void TaskScheduler::link(Slot s, std::uint32_t list) {
  Record& r = records_[s];
  r.list = list;
  r.prev = no_slot;
  r.next = heads_[list];
  if (r.next != no_slot) records_[r.next].prev = s;
  heads_[list] = s;
}

void TaskScheduler::unlink(Slot s) {
  Record& r = records_[s];
  // A task that is running or already gathered is in no list, yet may be stopped.
  if (r.list == no_list) return;
  if (r.prev != no_slot) {
    records_[r.prev].next = r.next;
  } else {
    heads_[r.list] = r.next;
  }
  if (r.next != no_slot) records_[r.next].prev = r.prev;
  r.list = no_list;
  r.prev = r.next = no_slot;
}

// A wake already past goes to the current slot, to be taken by the next pass.
void TaskScheduler::enqueue(Slot s) {
  const Wake& w = records_[s].wake;
  if (w.kind != Wake::Kind::seconds) {
    link(s, polled_list);
    return;
  }
  const std::int64_t slot = std::max(slot_of(w.at), cursor_);
  // A full turn ahead would share an index with the current slot and be taken too early, so such
  // waits go to the far list.
  if (slot - cursor_ >= wheel_slots) {
    far_first_ = std::min(far_first_, slot);
    link(s, far_list);
  } else {
    link(s, static_cast<std::uint32_t>(slot % wheel_slots));
  }
}

void TaskScheduler::bring_near() {
  far_first_ = std::numeric_limits<std::int64_t>::max();
  for (Slot s = heads_[far_list]; s != no_slot;) {
    // Saved first, because unlinking clears the link.
    const Slot next = records_[s].next;
    const std::int64_t slot = std::max(slot_of(records_[s].wake.at), cursor_);
    if (slot - cursor_ < wheel_slots) {
      unlink(s);
      enqueue(s);
    } else {
      far_first_ = std::min(far_first_, slot);
    }
    s = next;
  }
}

// With `only_woken`, waits that end later within the same slot stay where they are.
void TaskScheduler::take(std::uint32_t list, bool only_woken) {
  const double t = now();
  for (Slot s = heads_[list]; s != no_slot;) {
    Record& r = records_[s];
    const Slot next = r.next;
    if (!only_woken || t >= r.wake.at) {
      unlink(s);
      due_.push_back(Due{r.order, s});
    }
    s = next;
  }
}

// The slots the clock has passed are wholly due, the current one partly.
void TaskScheduler::gather_due() {
  due_.clear();
  // A pass holds live tasks only: grown with their number, it never allocates in a frame of its own.
  if (due_.capacity() < live_) due_.reserve(2 * live_);
  const std::int64_t now_slot = std::max(slot_of(now()), cursor_);
  // Capped at one turn, after which each slot has been visited once. With the cursor at 10 and the
  // clock in slot 13, slots 10 to 12 are emptied and 13 is filtered by time.
  const std::int64_t passed = std::min<std::int64_t>(now_slot - cursor_, wheel_slots);
  for (std::int64_t k = 0; k < passed; ++k) take(static_cast<std::uint32_t>((cursor_ + k) % wheel_slots), false);
  // Moved before far waits are brought in, since enqueue() measures from the cursor. The current
  // slot is taken after that, so a far wait already due joins this pass.
  cursor_ = now_slot;
  if (far_first_ - cursor_ < wheel_slots) bring_near();
  take(static_cast<std::uint32_t>(cursor_ % wheel_slots), true);
  take(polled_list, false);
  std::sort(due_.begin(), due_.end(), [](const Due& a, const Due& b) { return a.order < b.order; });
}

// Answers without touching a pending request, which resume() may not ask before it has checked the
// owner.
bool TaskScheduler::due_by_clock(const Wake& w) const {
  switch (w.kind) {
    case Wake::Kind::frame: return frame() > w.frame;
    case Wake::Kind::seconds: return now() >= w.at;
    default: return true;
  }
}

bool TaskScheduler::due(const Wake& w) const {
  switch (w.kind) {
    case Wake::Kind::now: return true;
    case Wake::Kind::frame: return frame() > w.frame;
    case Wake::Kind::seconds: return now() >= w.at;
    case Wake::Kind::pending: return w.pending == nullptr || w.pending->done();
  }
  return true;
}

// Marks the task dead and defers its destruction to collect(). Callers that are already editing
// the owner's list pass false, so that it is not changed under them.
void TaskScheduler::kill(Slot s, bool forget_owner) {
  Record& r = records_[s];
  if (r.dead) return;
  r.dead = true;
  --live_;
  unlink(s);
  dead_.push_back(s);
  if (forget_owner) forget(r.owner, s);
}

void TaskScheduler::forget(const ComponentHandle& owner, Slot s) {
  auto it = by_owner_.find(owner);
  if (it == by_owner_.end()) return;
  std::erase(it->second, s);
  if (it->second.empty()) by_owner_.erase(it);
}

// A request is asked only once its owner is known to live, since it may have gone with it.
void TaskScheduler::resume(Slot s) {
  const Record& r = records_[s];
  if (r.dead) return;  // stopped by a task that ran before it in this pass
  if (!due_by_clock(r.wake)) {
    enqueue(s);
  } else if (!r.owner.get()) {
    kill(s);
  } else if (!due(r.wake)) {
    enqueue(s);
  } else {
    run(s);
  }
}

void TaskScheduler::resume_due() {
  // A call from inside a task is ignored, as the list of due tasks may be in use.
  if (depth_ > 0) return;
  gather_due();
  // Tasks started during the pass were run by their start; they wait for the next pass.
  ++depth_;
  for (const Due& d : due_) resume(d.slot);
  --depth_;
  collect();
}

void TaskScheduler::collect() {
  if (depth_ > 0) return;
  // By index: a coroutine's locals, destroyed here, may stop other tasks.
  for (std::size_t i = 0; i < dead_.size(); ++i) {
    Record& r = records_[dead_[i]];
    r.handle.destroy();
    r.handle = {};
    r.owner = {};
    // The slot is free only after its coroutine is gone. It stays marked dead until start() uses
    // it again.
    free_.push_back(dead_[i]);
  }
  dead_.clear();
}

void TaskScheduler::stop(const Component& owner, NameId name) {
  auto it = by_owner_.find(owner.handle());
  if (it == by_owner_.end()) return;
  std::erase_if(it->second, [&](Slot s) {
    if (records_[s].name != name) return false;
    kill(s, false);
    return true;
  });
  if (it->second.empty()) by_owner_.erase(it);
}

void TaskScheduler::stop_all(const Component& owner) {
  auto it = by_owner_.find(owner.handle());
  if (it == by_owner_.end()) return;
  const std::vector<Slot> live = std::move(it->second);
  // The entry is removed before the tasks are marked, and the loop works on the list moved out of
  // it.
  by_owner_.erase(it);
  for (const Slot s : live) kill(s, false);
}

bool TaskScheduler::running(const Component& owner, NameId name) const {
  auto it = by_owner_.find(owner.handle());
  if (it == by_owner_.end()) return false;
  // Ended tasks have left the owner's list, so a matching name means a live task.
  return std::any_of(it->second.begin(), it->second.end(), [&](Slot s) { return records_[s].name == name; });
}

}  // namespace engine
