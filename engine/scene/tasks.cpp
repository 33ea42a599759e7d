#include "engine/scene/tasks.hpp"

#include "engine/scene/world.hpp"

#include <algorithm>

namespace engine {

Task& Task::operator=(Task&& o) noexcept {
  if (this != &o) {
    if (handle_) handle_.destroy();
    handle_ = std::exchange(o.handle_, {});
  }
  return *this;
}

Task::~Task() {
  if (handle_) handle_.destroy();
}

void WaitSeconds::await_suspend(Task::Handle h) const noexcept {
  auto& p = h.promise();
  p.wake = Wake{Wake::Kind::seconds, 0, p.scheduler->now() + seconds, nullptr};
}

void NextFrame::await_suspend(Task::Handle h) const noexcept {
  auto& p = h.promise();
  p.wake = Wake{Wake::Kind::frame, p.scheduler->frame(), 0.0, nullptr};
}

void WaitFor::await_suspend(Task::Handle h) const noexcept {
  h.promise().wake = Wake{Wake::Kind::pending, 0, 0.0, pending};
}

TaskScheduler::~TaskScheduler() {
  for (Record& r : records_) {
    if (r.handle) r.handle.destroy();
  }
}

double TaskScheduler::now() const { return world_.time.scene_seconds; }
std::int64_t TaskScheduler::frame() const { return world_.time.frame_count; }

void TaskScheduler::start(Component& owner, NameId name, Task task) {
  Task::Handle h = task.release();
  if (!h) return;
  h.promise().scheduler = this;
  records_.push_back(Record{owner.handle(), name, h, false});
  run(records_.size() - 1);
}

void TaskScheduler::run(std::size_t i) {
  Task::Handle h = records_[i].handle;
  ++depth_;
  h.resume();
  --depth_;
  // The task may have started others, so the record is found again by index.
  Record& r = records_[i];
  if (h.promise().error) {
    const Component* c = r.owner.get();
    world_.log.linef("task \"{}\" of \"{}\" stopped by an error", name_of(r.name),
                     c ? c->game_object().path() : std::string("?"));
    r.dead = true;
  }
  if (h.done()) r.dead = true;
  r.wake = h.promise().wake;
}

bool TaskScheduler::due_by_clock(const Wake& w) const {
  switch (w.kind) {
    case Wake::Kind::frame:
      return frame() > w.frame;
    case Wake::Kind::seconds:
      return now() >= w.at;
    default:
      return true;
  }
}

bool TaskScheduler::due(const Wake& w) const {
  switch (w.kind) {
    case Wake::Kind::now:
      return true;
    case Wake::Kind::frame:
      return frame() > w.frame;
    case Wake::Kind::seconds:
      return now() >= w.at;
    case Wake::Kind::pending:
      return w.pending == nullptr || w.pending->done();
  }
  return true;
}

void TaskScheduler::resume_due() {
  const std::size_t n = records_.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Most tasks sleep: their wake, kept in the record, is read without touching the owner or the
    // coroutine, so a frame costs little more than the tasks that are due. A request is asked only
    // once its owner is known to live, since it may have gone with it.
    const Record& r = records_[i];
    if (r.dead || !due_by_clock(r.wake)) continue;
    if (!r.owner.get()) {
      records_[i].dead = true;
      continue;
    }
    if (due(r.wake)) run(i);
  }
  collect();
}

void TaskScheduler::collect() {
  if (depth_ > 0) return;
  auto dead = std::stable_partition(records_.begin(), records_.end(), [](const Record& r) { return !r.dead; });
  for (auto it = dead; it != records_.end(); ++it) it->handle.destroy();
  records_.erase(dead, records_.end());
}

void TaskScheduler::stop(const Component& owner, NameId name) {
  for (Record& r : records_) {
    if (r.owner == owner.handle() && r.name == name) r.dead = true;
  }
}

void TaskScheduler::stop_all(const Component& owner) {
  for (Record& r : records_) {
    if (r.owner == owner.handle()) r.dead = true;
  }
}

bool TaskScheduler::running(const Component& owner, NameId name) const {
  return std::any_of(records_.begin(), records_.end(), [&](const Record& r) {
    return !r.dead && r.owner == owner.handle() && r.name == name;
  });
}

std::size_t TaskScheduler::count() const {
  return static_cast<std::size_t>(std::count_if(records_.begin(), records_.end(), [](const Record& r) { return !r.dead; }));
}

}  // namespace engine
