#pragma once
// Places of the demo town that several of its parts are built around.
namespace content_gen {

// The centres along x of the harbour's front row of houses (on the quay's side) and of its back row, 8 m wide
// each: the lane to the gate runs between the two at x = 0.
inline constexpr float harbour_front_row[] = {-39, -27, -15, -6.5f, 6.5f, 21, 33};
inline constexpr float harbour_back_row[] = {-33, -20, -6.5f, 6.5f, 19};
inline constexpr float harbour_lane_width = 5.0f;

// Where the tailor's template stands in the town gate's street, inside its shop's opening (the map pins it).
struct GroundSpot {
  float x, z;
};
inline constexpr GroundSpot tailor_shop_spot{5.6f, 6.0f};

}  // namespace content_gen
