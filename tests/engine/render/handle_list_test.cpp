/*
 * Checks that HandleList iterates in the order of adding while handles are removed, added again or
 * replaced by a newer one for the same slot.
 */
#include "engine/render/render_model.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::ComponentHandle;

// Iteration can pass over gaps, which appear as default handles; they are dropped here so that
// only the order of real entries is compared.
std::vector<ComponentHandle> listed(const engine::HandleList& l) {
  std::vector<ComponentHandle> out;
  for (const ComponentHandle& h : l) {
    if (!(h == ComponentHandle{})) out.push_back(h);
  }
  return out;
}

TEST(HandleList, KeepsTheOrderOfAddingThroughRemovalsAndClosedGaps) {
  engine::HandleList l;
  std::vector<ComponentHandle> hs;
  for (std::uint32_t i = 0; i < 10; ++i) hs.push_back({nullptr, 3 * i + 1, 1});
  for (const auto& h : hs) l.add(h);
  l.add(hs[4]);  // once only
  EXPECT_EQ(l.size(), 10u);
  for (const std::uint32_t i : {1u, 3u, 5u, 7u, 9u, 0u}) l.remove(hs[i]);  // the gaps outnumber the rest: closed
  l.remove(hs[1]);
  // A handle added again after its removal goes to the end, not back to its old place.
  l.add(hs[3]);
  EXPECT_EQ(listed(l), (std::vector<ComponentHandle>{hs[2], hs[4], hs[6], hs[8], hs[3]}));
  EXPECT_EQ(l.size(), 5u);
}

TEST(HandleList, ANewOccupantOfASlotReplacesOneNeverRemoved) {
  engine::HandleList l;
  // The first and last share slot 7 and differ only in the final number.
  const ComponentHandle old{nullptr, 7, 1}, other{nullptr, 2, 1}, young{nullptr, 7, 2};
  l.add(old);
  l.add(other);
  l.add(young);
  l.remove(old);  // no longer listed: nothing to do
  EXPECT_EQ(listed(l), (std::vector<ComponentHandle>{other, young}));
  EXPECT_EQ(l.size(), 2u);
  l.remove(young);
  EXPECT_EQ(listed(l), (std::vector<ComponentHandle>{other}));
}

}  // namespace
