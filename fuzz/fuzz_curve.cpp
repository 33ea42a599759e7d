// Curve JSON through the reader, then evaluated at, between and beyond every key and written back.
#include "engine/assets/curve.hpp"
#include "engine/core/json.hpp"

#include <cstddef>
#include <cstdint>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const engine::Json j = engine::Json::parse(data, data + size, nullptr, false);
  if (j.is_discarded()) return 0;
  engine::Curve curve;
  if (engine::Curve::from_json(curve, j)) return 0;
  volatile float sink = curve.evaluate(0.0f);
  sink = curve.evaluate(std::numeric_limits<float>::infinity());
  sink = curve.evaluate(-std::numeric_limits<float>::infinity());
  for (const engine::CurveKey& k : curve.keys()) {
    sink = curve.evaluate(k.time);
    sink = curve.evaluate(k.time + 0.5f);
    sink = curve.evaluate(k.time - 0.5f);
  }
  (void)sink;
  (void)curve.to_json().dump();
  return 0;
}
