/*
 * Follows broadcast messages from their senders to probe components that log what they hear.
 * Before release, messages are queued; release gathers the top-level objects and delivers the
 * queue, after which a broadcast reaches the gathered trees at once. A reset brings the queueing
 * back. The state belongs to the world, so tests mix scene loading, frames and direct calls on it,
 * and read the results from the captured log.
 */
#include "tests/support/world_fixture.hpp"
#include "town/common/GlobalMessenger.hpp"
#include "town/diagnostics/diagnostics.hpp"

using namespace testing_support;
using town::GlobalMessenger;

namespace {

class Messenger : public WorldTest {
 protected:
  std::vector<std::string> probe_lines() {
    std::vector<std::string> out;
    for (const std::string& l : world->log.captured()) {
      // The text from " at time" on is cut, so comparisons don't depend on when a message came. A
      // line without it is kept whole.
      if (l.rfind("probe ", 0) == 0) out.push_back(l.substr(0, l.find(" at time")));
    }
    return out;
  }
};

// Four objects are at the top level, but the tagged gull and its child are left out of delivery
// although they listen for "hello". The kid doesn't listen for "later".
constexpr const char* two_listeners = R"({"objects": [
  {"name": "control", "components": [{"type": "App_control"}]},
  {"name": "a", "components": [{"type": "MessageProbe", "messages": ["hello", "later"]}],
   "children": [{"name": "kid", "components": [{"type": "MessageProbe", "messages": ["hello"]}]}]},
  {"name": "gull", "tag": "Seagull", "components": [{"type": "MessageProbe", "messages": ["hello"]}],
   "children": [{"name": "chick", "components": [{"type": "MessageProbe", "messages": ["hello"]}]}]},
  {"name": "senders", "components": [
    {"type": "MessageSender", "message": "hello", "argument": 1},
    {"type": "MessageSender", "message": "later", "argument": "two"}]}]})";

TEST_F(Messenger, QueuedMessagesReachEveryTopLevelTreeOnceInOrderOnTheFirstFrame) {
  load(two_listeners);
  EXPECT_TRUE(probe_lines().empty());
  frames(1);  // the senders' start hooks queue; App_control releases the queue in the same frame
  // The extra frames would show a queue that was delivered twice.
  frames(2);
  EXPECT_EQ(probe_lines(), (std::vector<std::string>{"probe \"/a\": \"hello\" 1", "probe \"/a/kid\": \"hello\" 1",
                                                     "probe \"/a\": \"later\" \"two\""}));
}

TEST_F(Messenger, StartedDeliveryIsImmediateAndSkipsLateOrDestroyedTops) {
  load(two_listeners);
  frames(1);
  world->log.clear_captured();
  // This object appears after the tops were gathered, so it isn't in the list; the destroyed
  // senders still have an entry there that delivery has to pass over.
  engine::SceneObject& late = world->create_object("late");
  late.add_component<town::MessageProbe>().messages = {"hello"};
  world->destroy_immediate(at("/senders"));
  GlobalMessenger::BroadcastMsg(*world, "hello", true);
  EXPECT_EQ(probe_lines(),
            (std::vector<std::string>{"probe \"/a\": \"hello\" true", "probe \"/a/kid\": \"hello\" true"}));
  GlobalMessenger::BroadcastMsg(*world, "show_mouse", true);  // nobody answers, nobody complains
  // The whole log is counted, not just the probes, so a complaint about the unanswered message
  // would make it three.
  EXPECT_EQ(world->log.captured().size(), 2u);
}

TEST_F(Messenger, InactiveTopsHearOnlyWhatIsSentOnceTheyAreActive) {
  load(two_listeners);
  // Deactivated before release, the object misses both queued messages for good. It is gathered
  // all the same, since a later broadcast reaches it without a second release.
  at("/a").set_active(false);
  frames(1);
  EXPECT_TRUE(probe_lines().empty());
  at("/a").set_active(true);
  GlobalMessenger::BroadcastMsg(*world, "later", 2.5f);
  EXPECT_EQ(probe_lines(), (std::vector<std::string>{"probe \"/a\": \"later\" 2.5"}));
}

TEST_F(Messenger, SecondReleaseOnlyDrainsAndResetReturnsToQueueing) {
  load(two_listeners);
  frames(1);
  auto& s = GlobalMessenger::state(*world);
  const std::size_t gathered = s.topmost_GOs.size();
  // These are control, a and senders; children are reached through their tops and not counted.
  EXPECT_EQ(gathered, 3u);  // the seagull stays out
  GlobalMessenger::AllowGlobalMessengerToStart(*world);
  EXPECT_EQ(s.topmost_GOs.size(), gathered);

  GlobalMessenger::reset_global_messenger_on_zoning(*world);
  world->log.clear_captured();
  GlobalMessenger::BroadcastMsg(*world, "hello", 7);
  EXPECT_TRUE(probe_lines().empty());
  EXPECT_EQ(s.stacked_messages_till_startup.size(), 1u);
  engine::SceneObject& newcomer = world->create_object("newcomer");
  // The probe gets its message list while inactive, so the list is complete when the object is
  // switched on.
  newcomer.set_active(false);
  newcomer.add_component<town::MessageProbe>().messages = {"hello"};
  newcomer.set_active(true);
  GlobalMessenger::AllowGlobalMessengerToStart(*world);
  // Gathering after a reset gives the three earlier tops once each plus the new one, so old
  // entries aren't doubled. The newcomer comes last in the order of delivery.
  EXPECT_EQ(s.topmost_GOs.size(), gathered + 1);
  EXPECT_EQ(probe_lines().back(), "probe \"/newcomer\": \"hello\" 7");
}

}  // namespace
