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
  by_owner_[owner.handle()].push_back(records_.size() - 1);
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
    kill(i);
  }
  if (h.done()) kill(i);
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

void TaskScheduler::kill(std::size_t i) {
  Record& r = records_[i];
  if (r.dead) return;
  r.dead = true;
  if (dead_++ == 0 || i < first_dead_) first_dead_ = i;
  forget(r.owner, i);
}

void TaskScheduler::forget(const ComponentHandle& owner, std::size_t i) {
  auto it = by_owner_.find(owner);
  if (it == by_owner_.end()) return;
  std::erase(it->second, i);
  if (it->second.empty()) by_owner_.erase(it);
}

void TaskScheduler::renumber(const ComponentHandle& owner, std::size_t from, std::size_t to) {
  auto it = by_owner_.find(owner);
  if (it == by_owner_.end()) return;
  std::replace(it->second.begin(), it->second.end(), from, to);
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
      kill(i);
      continue;
    }
    if (due(r.wake)) run(i);
  }
  collect();
}

// Only the records from the first dead one on move, so that a task stopped near the end costs little.
void TaskScheduler::collect() {
  if (depth_ > 0 || dead_ == 0) return;
  std::size_t kept = first_dead_;
  for (std::size_t i = first_dead_; i < records_.size(); ++i) {
    Record& r = records_[i];
    if (r.dead) {
      r.handle.destroy();
      continue;
    }
    renumber(r.owner, i, kept);
    records_[kept++] = r;
  }
  records_.resize(kept);
  dead_ = 0;
}

void TaskScheduler::stop(const Component& owner, NameId name) {
  auto it = by_owner_.find(owner.handle());
  if (it == by_owner_.end()) return;
  const std::vector<std::size_t> live = it->second;
  for (std::size_t i : live) {
    if (records_[i].name == name) kill(i);
  }
}

void TaskScheduler::stop_all(const Component& owner) {
  auto it = by_owner_.find(owner.handle());
  if (it == by_owner_.end()) return;
  const std::vector<std::size_t> live = std::move(it->second);
  by_owner_.erase(it);
  for (std::size_t i : live) kill(i);
}

bool TaskScheduler::running(const Component& owner, NameId name) const {
  auto it = by_owner_.find(owner.handle());
  if (it == by_owner_.end()) return false;
  return std::any_of(it->second.begin(), it->second.end(), [&](std::size_t i) { return records_[i].name == name; });
}

std::size_t TaskScheduler::count() const { return records_.size() - dead_; }

}  // namespace engine
