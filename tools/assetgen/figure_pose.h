// Joint positions of a character frame (64 by 64, feet on row 58), for every motion, facing and frame.
#pragma once

#include <string>

namespace vd::gen {

enum class Facing { BACK = 0, LEFT = 1, FRONT = 2, RIGHT = 3 };
enum class Motion { WALK, IDLE, JUMP, SLASH, COMBAT_IDLE };

int frame_count(Motion m);

struct Pt {
    double x = 0, y = 0;
};

struct Pose {
    bool side = true;   // side view facing right (the left row is its mirror); else front or back view
    Pt head;            // centre of the head
    Pt neck;            // top of the torso
    Pt shoulder_n, shoulder_f;
    Pt elbow_n, hand_n, elbow_f, hand_f;
    Pt hip;             // centre of the pelvis
    Pt hip_n, hip_f;
    Pt knee_n, ankle_n, knee_f, ankle_f;
    double foot_n = 0, foot_f = 0;  // sole angle in radians (side view), 0 = flat
    double blade = 0;   // angle of a held blade in radians, 0 = pointing right, positive = downwards
    bool holds_weapon = false;
    double hair_swing = 0;  // sideways sway of loose hair, pixels
};

// Side poses are for facing right; front poses are returned for BACK too (the painter draws the back).
Pose make_pose(Motion motion, Facing facing, int frame, bool female);
// A side walk pose (facing right) at any phase of the stride, in radians.
Pose make_walk_pose(double phase);

}  // namespace vd::gen
