// The component states after a toggle: UpdateComponentStates and SelectedSize on the worst
// package the format allows, 255 components each needing 255, in a chain that the closure's
// passes (last to first) advance by one component each, so that 254 passes run. The yardstick
// is one pass over the same dependencies, the least any closure must read. Figures go to
// bench/README.md.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "model/ComponentStates.h"

namespace {

using TClock = std::chrono::steady_clock;

vantro::TCatalog WorstCatalog() {
  vantro::TCatalog catalog;
  catalog.FileSizes.assign(1, 1000);
  for (int i = 0; i < 255; ++i) {
    auto component = std::make_unique<vantro::TComponentData>();
    component->Optional = true;
    component->Selected = i == 0;
    // The chain's link is looked at first (dependencies go last to first); the other 254 needs
    // name the components before this one, already required when it is reached.
    component->DependencyCount = 255;
    for (int d = 0; d < 254; ++d) component->Dependencies[d] = static_cast<uint8_t>(d % (i + 1));
    component->Dependencies[254] = static_cast<uint8_t>(std::min(i + 1, 254));
    catalog.Components.push_back(std::move(component));
  }
  return catalog;
}

// One pass over every dependency of every component, the floor of any closure.
int OnePass(const vantro::TCatalog& catalog) {
  int needed = 0;
  for (const auto& component : catalog.Components)
    for (int d = 0; d < component->DependencyCount; ++d)
      needed += catalog.Components[component->Dependencies[d]]->Selected;
  return needed;
}

template <typename TRun>
double BestMilliseconds(TRun run) {
  double best = 1e9;
  for (int round = 0; round < 20; ++round) {
    const auto start = TClock::now();
    run();
    best = std::min(best, std::chrono::duration<double, std::milli>(TClock::now() - start).count());
  }
  return best;
}

}  // namespace

int main() {
  vantro::TCatalog catalog = WorstCatalog();
  volatile int sink = 0;
  const double floor = BestMilliseconds([&] { sink = sink + OnePass(catalog); });
  const double states = BestMilliseconds([&] {
    vantro::UpdateComponentStates(catalog.Components);
    sink = sink + static_cast<int>(vantro::SelectedSize(catalog));
  });
  const bool allRequired = std::all_of(catalog.Components.begin() + 1, catalog.Components.end(),
                                       [](const auto& c) { return c->Required; });
  constexpr double kGoalMilliseconds = 50;  // a key press answered without a noticeable delay
  std::printf("255 components in the slowest chain, best of 20:\n");
  std::printf("  one pass over the dependencies   %8.3f ms\n", floor);
  std::printf("  states and size after a toggle   %8.3f ms  (%.0f x one pass; goal < %.0f ms)\n",
              states, states / std::max(floor, 1e-6), kGoalMilliseconds);
  if (!allRequired) {
    std::printf("the closure did not reach every component\n");
    return 1;
  }
  return states < kGoalMilliseconds ? 0 : 1;
}
