/*
 * Builds Pose joint positions in the 64-px character space. For side facings, side_angles picks
 * joint angles per motion and frame, using formulas for walking and idle and tables for jumps,
 * slashes and combat idle. side_pose then chains the limbs from a fixed hip and shifts the figure
 * so the lower ankle rests on GROUND. Front poses are placed directly from per-frame offsets.
 * frame must be below frame_count(motion), since it indexes fixed-size tables directly.
 */
#include "figure_pose.h"

#include <algorithm>
#include <cmath>

namespace vd::gen {

namespace {

constexpr double DEG = M_PI / 180.0;
constexpr double GROUND = 57.5;  // ankle centre of a planted foot
constexpr double THIGH = 7.5;
constexpr double SHIN = 7.5;
constexpr double UPPER_ARM = 6.5;
constexpr double FOREARM = 6.0;

struct SideAngles {
    double thigh_n = 0, bend_n = 4, thigh_f = 0, bend_f = 4;  // degrees, + = forward
    double arm_n = 0, elbow_n = 10, arm_f = 0, elbow_f = 10;
    double lean = 0;    // pixels the shoulders sit ahead of the hips
    double lift = 0;    // pixels above the ground (jumps)
    double rise = 0;    // chest rise while breathing
    double blade = 0;   // degrees
    bool weapon = false;
    double sway = 0;
};

Pt add(Pt a, double dx, double dy) { return Pt{a.x + dx, a.y + dy}; }

// Angle 0 points straight down (+y) and positive angles swing forward (+x). Example: from hip
// (31,43) at 0 degrees with length 7.5 the knee is (31, 50.5).
Pt limb(Pt from, double angle_deg, double length) {
    return Pt{from.x + std::sin(angle_deg * DEG) * length, from.y + std::cos(angle_deg * DEG) * length};
}

Pose side_pose(const SideAngles& a) {
    Pose p;
    p.side = true;
    Pt hip{31, 43};
    Pt knee_n = limb(hip, a.thigh_n, THIGH);
    // The shin angle is the thigh angle minus the knee bend, so a larger bend folds the lower leg
    // back.
    Pt ankle_n = limb(knee_n, a.thigh_n - a.bend_n, SHIN);
    Pt knee_f = limb(hip, a.thigh_f, THIGH);
    Pt ankle_f = limb(knee_f, a.thigh_f - a.bend_f, SHIN);
    // The shift puts the lower ankle (larger y) on GROUND, then raises the whole figure by lift.
    // For the idle frame the near ankle ends near y 57.97, giving dy ≈ -0.47.
    const double dy = GROUND - std::max(ankle_n.y, ankle_f.y) - a.lift;
    auto shift = [&](Pt q) { return add(q, 0, dy); };
    p.hip = shift(hip);
    p.hip_n = add(p.hip, 0.5, 0);
    p.hip_f = add(p.hip, -0.5, 0);
    p.knee_n = shift(knee_n);
    p.ankle_n = shift(ankle_n);
    p.knee_f = shift(knee_f);
    p.ankle_f = shift(ankle_f);
    // The foot tilts by half the shin angle, clamped to [-40, 30] degrees, stored in radians.
    // Example: thigh 0 with bend 50 tilts the foot -25 degrees.
    p.foot_n = std::clamp((a.thigh_n - a.bend_n) * 0.5, -40.0, 30.0) * DEG;
    p.foot_f = std::clamp((a.thigh_f - a.bend_f) * 0.5, -40.0, 30.0) * DEG;
    // The shoulders sit 12 px above the hip (plus rise) and 1 + lean px forward. The head is a
    // further 11 px up.
    const Pt shoulder = add(p.hip, 1 + a.lean, -12 - a.rise);
    p.shoulder_n = shoulder;
    p.shoulder_f = add(shoulder, -1, 0);
    p.neck = add(shoulder, 0.5, -1.5);
    p.head = add(shoulder, 1.0 + a.lean * 0.2, -11);
    p.elbow_n = limb(p.shoulder_n, a.arm_n, UPPER_ARM);
    // The forearm angle adds the elbow angle to the upper arm's, so elbow bends are relative.
    p.hand_n = limb(p.elbow_n, a.arm_n + a.elbow_n, FOREARM);
    p.elbow_f = limb(p.shoulder_f, a.arm_f, UPPER_ARM);
    p.hand_f = limb(p.elbow_f, a.arm_f + a.elbow_f, FOREARM);
    p.blade = a.blade * DEG;
    p.holds_weapon = a.weapon;
    p.hair_swing = a.sway;
    return p;
}

SideAngles side_angles(Motion m, int f, bool facing_left, double walk_phase = -1.0) {
    SideAngles a;
    switch (m) {
        case Motion::WALK: {
            // An explicit non-negative walk_phase takes precedence; otherwise the phase steps
            // through an 8-frame cycle. Legs move in opposite phase and each arm swings against
            // its same-side leg. At ph = π/2: thigh_n 26, thigh_f -26, arm_n -24, arm_f 24.
            const double ph = walk_phase >= 0 ? walk_phase : 2 * M_PI * f / 8.0;
            a.thigh_n = 26 * std::sin(ph);
            a.thigh_f = -26 * std::sin(ph);
            // A knee bends up to 50 degrees only while its cosine term is positive, and 6 degrees
            // otherwise.
            a.bend_n = 6 + 44 * std::max(0.0, std::cos(ph));
            a.bend_f = 6 + 44 * std::max(0.0, -std::cos(ph));
            a.arm_n = -24 * std::sin(ph);
            a.arm_f = 24 * std::sin(ph);
            a.elbow_n = 14 + 12 * std::max(0.0, -std::sin(ph));
            a.elbow_f = 14 + 12 * std::max(0.0, std::sin(ph));
            a.lean = 1;
            a.sway = -1.0 - 0.6 * std::cos(2 * ph);
            break;
        }
        case Motion::IDLE: {
            static const double rise[3] = {0, 1, 0.5};
            a.thigh_n = 5;
            a.thigh_f = -4;
            a.bend_n = 4;
            a.bend_f = 3;
            a.arm_n = 6;
            a.arm_f = -5;
            // The three idle frames raise the chest by 0, 1 and 0.5 px, and the near elbow bends 3
            // degrees per pixel of rise.
            a.elbow_n = 10 + rise[f] * 3;
            a.elbow_f = 8;
            a.rise = rise[f];
            break;
        }
        case Motion::JUMP: {
            struct J {
                double tn, bn, tf, bf, an, en, af, ef, lean, lift, sway;
            };
            static const J table[6] = {
                {34, 72, 18, 62, -40, 20, -30, 20, 2, 0, 0},     // crouch
                {8, 6, -16, 10, 118, 12, 100, 12, 1, 3, -2},      // push off, arms reaching forward
                {52, 92, 22, 82, 130, 14, 112, 15, 1, 6, -3},     // rising, knees tucked
                {46, 100, 34, 100, 105, 20, 90, 20, 1, 7, -1},    // apex
                {24, 40, -12, 30, 80, 25, 60, 25, 0, 5, 2},       // falling
                {30, 22, 4, 16, 40, 20, -20, 15, 1, 1, 1},        // reaching for the ground
            };
            const J& j = table[f];
            a.thigh_n = j.tn;
            a.bend_n = j.bn;
            a.thigh_f = j.tf;
            a.bend_f = j.bf;
            a.arm_n = j.an;
            a.elbow_n = j.en;
            a.arm_f = j.af;
            a.elbow_f = j.ef;
            a.lean = j.lean;
            // lift raises the whole figure off the ground, reaching 7 px at the apex row.
            a.lift = j.lift;
            a.sway = j.sway;
            break;
        }
        case Motion::SLASH: {
            struct S {
                double arm, elbow, blade, tn, bn, tf, bf, af, lean, sway;
            };
            static const S table[6] = {
                {-120, 8, -165, 18, 14, -20, 10, 35, -1, 1},   // wind-up, blade behind
                {-150, 6, -163, 20, 16, -22, 10, 40, -2, 1.5},  // raised back
                {140, -6, -20, 28, 22, -24, 12, -10, 1, 0},    // over the top
                {95, -4, 5, 32, 26, -26, 14, -45, 3, -1.5},    // strike
                {60, 0, 45, 32, 26, -26, 14, -50, 3, -2},      // follow through
                {35, 4, 75, 26, 20, -22, 12, -30, 2, -1},      // recover
            };
            const S& s = table[f];
            a.arm_n = s.arm;
            a.elbow_n = s.elbow;
            a.blade = s.blade;
            a.thigh_n = s.tn;
            a.bend_n = s.bn;
            a.thigh_f = s.tf;
            a.bend_f = s.bf;
            a.arm_f = s.af;
            // The off-hand elbow is fixed at 20 degrees for every slash frame.
            a.elbow_f = 20;
            a.lean = s.lean;
            a.sway = s.sway;
            a.weapon = true;
            break;
        }
        case Motion::COMBAT_IDLE: {
            a.thigh_n = 20;
            a.bend_n = 24;
            a.thigh_f = -16;
            a.bend_f = 16;
            // The sword hand stays near the body's centre line, where the stance's sword frame can reach it:
            // facing right the arm hangs a little back, facing left a little forward.
            a.arm_n = facing_left ? 8 : -12;
            a.elbow_n = 14;
            a.arm_f = -20;
            a.elbow_f = 40;
            a.lean = 0;
            // Frame 1 lowers the chest by 1 px, since rise is subtracted from the shoulder height.
            a.rise = f == 1 ? -1 : 0;
            // Right: the blade hangs down behind; left (painted facing right, then mirrored): down in front.
            a.blade = facing_left ? 58 : 122;
            a.weapon = true;
            break;
        }
    }
    return a;
}

// Front view: screen-left limbs are "_n" (the character's right side), screen-right limbs "_f".
Pose front_pose(Motion m, int f, bool female) {
    // Front poses are set directly in pixels. A positive drop moves the body down, and the lift
    // values raise each foot.
    Pose p;
    p.side = false;
    double lift_l = 0, lift_r = 0, swing = 0, drop = 0, spread = 0, arms_up = 0, rise = 0;
    switch (m) {
        case Motion::WALK: {
            const double ph = 2 * M_PI * f / 8.0;
            lift_l = 2.5 * std::max(0.0, std::sin(ph));
            lift_r = 2.5 * std::max(0.0, -std::sin(ph));
            swing = std::sin(ph);
            // Walking lowers nothing: the body sits 1 px higher except near the two sine peaks,
            // where |sin| > 0.7. Example: frame 2 gives ph = π/2, lift_l = 2.5, lift_r = 0, drop =
            // 0.
            drop = std::abs(std::sin(ph)) > 0.7 ? 0 : -1;
            break;
        }
        case Motion::IDLE: {
            static const double r[3] = {0, 1, 0.5};
            rise = r[f];
            break;
        }
        case Motion::JUMP: {
            static const double d[6] = {3, -2, -5, -6, -4, -1};
            static const double s[6] = {2, 0, 2, 3, 1, 1};
            static const double up[6] = {-0.3, 1, 1, 0.6, 0.3, 0.1};
            static const double tuck[6] = {0, 0, 3, 4, 1, 0};
            drop = d[f];
            spread = s[f];
            arms_up = up[f];
            lift_l = lift_r = tuck[f];
            break;
        }
        case Motion::SLASH:
        case Motion::COMBAT_IDLE:
            spread = 1.5;
            drop = 1;
            break;
    }
    const double y0 = drop;
    p.hip = Pt{32, 43 + y0};
    const double hw = female ? 3.2 : 3.0;
    p.hip_n = Pt{32 - hw, 44 + y0};
    p.hip_f = Pt{32 + hw, 44 + y0};
    p.knee_n = Pt{32 - hw - spread * 0.8, 51 + y0 - lift_l * 0.6};
    p.knee_f = Pt{32 + hw + spread * 0.8, 51 + y0 - lift_r * 0.6};
    // Taking the minimum keeps the feet on GROUND when the body drops into a crouch, but lets them
    // rise with it when drop is negative.
    p.ankle_n = Pt{32 - hw - spread * 0.5, std::min(GROUND, GROUND + y0) - lift_l};
    p.ankle_f = Pt{32 + hw + spread * 0.5, std::min(GROUND, GROUND + y0) - lift_r};
    // From jump frame 1 on, the ankles follow the drop directly.
    if (m == Motion::JUMP && f >= 1) {
        p.ankle_n.y = GROUND + y0 - lift_l;
        p.ankle_f.y = GROUND + y0 - lift_r;
    }
    const double sw = female ? 6.0 : 7.0;
    p.neck = Pt{32, 29.5 + y0 - rise};
    p.shoulder_n = Pt{32 - sw, 31.5 + y0 - rise};
    p.shoulder_f = Pt{32 + sw, 31.5 + y0 - rise};
    p.head = Pt{32, 20 + y0 - rise};
    // Above 0.5 the arms are raised overhead (jump frames 1 to 3), and above 0.05 they are held
    // out to the side (frames 4 and 5). Otherwise they hang. A hanging hand moves sideways by
    // 0.6*swing and rises by 1.5*|swing|.
    auto arm = [&](Pt sh, double side, double sw_amount, Pt& elbow, Pt& hand) {
        if (arms_up > 0.5) {
            elbow = Pt{sh.x + side * 2.5, sh.y - 5.5};
            hand = Pt{sh.x + side * 3.5, sh.y - 11.5};
        } else if (arms_up > 0.05) {
            elbow = Pt{sh.x + side * 5, sh.y - 1};
            hand = Pt{sh.x + side * 10, sh.y - 2};
        } else {
            elbow = Pt{sh.x + side * 1.2, sh.y + 6.5 - std::abs(sw_amount) * 0.5};
            hand = Pt{sh.x + side * 1.4 + sw_amount * 0.6, sh.y + 12.5 - std::abs(sw_amount) * 1.5};
        }
    };
    arm(p.shoulder_n, -1, swing, p.elbow_n, p.hand_n);
    // The far arm gets the opposite swing, so the arms alternate.
    arm(p.shoulder_f, 1, -swing, p.elbow_f, p.hand_f);
    if (m == Motion::SLASH) {
        // The sword arm (screen left) sweeps from raised at the side across the body and down.
        static const double hx[6] = {-11, -8, -3, 3, 6, 5};
        static const double hy[6] = {-9, -12, -8, 1, 7, 10};
        static const double bl[6] = {-115, -100, -60, 10, 60, 85};
        // The sword hand moves relative to a point 6 px inside the near shoulder. The elbow sits 2
        // px left of and 1 px below the midpoint of shoulder and hand.
        p.hand_n = Pt{p.shoulder_n.x + 6 + hx[f], p.shoulder_n.y + hy[f]};
        p.elbow_n = Pt{(p.shoulder_n.x + p.hand_n.x) / 2 - 2, (p.shoulder_n.y + p.hand_n.y) / 2 + 1};
        p.blade = bl[f] * DEG;
        p.holds_weapon = true;
    } else if (m == Motion::COMBAT_IDLE) {
        p.hand_n = Pt{p.shoulder_n.x - 1, p.shoulder_n.y + 11 + (f == 1 ? 1 : 0)};
        p.elbow_n = Pt{p.shoulder_n.x - 2, p.shoulder_n.y + 6};
        p.blade = 100 * DEG;
        p.holds_weapon = true;
    }
    return p;
}

}  // namespace

Pose make_walk_pose(double phase) {
    // The phase is in radians and is reduced by fmod, so the walk pose varies continuously rather
    // than in 8 steps; the enemy walk strips use this.
    return side_pose(side_angles(Motion::WALK, 0, false, std::fmod(phase, 2 * M_PI)));
}

int frame_count(Motion m) {
    switch (m) {
        case Motion::WALK:
            return 8;
        case Motion::IDLE:
            return 3;
        case Motion::JUMP:
            return 6;
        case Motion::SLASH:
            return 6;
        case Motion::COMBAT_IDLE:
            return 2;
    }
    // Reached only by values outside the listed motions.
    return 1;
}

Pose make_pose(Motion motion, Facing facing, int frame, bool female) {
    // Both side facings use the right-facing side pose; facing left only changes the combat-idle
    // arm and blade. Any other facing takes the front pose.
    if (facing == Facing::LEFT || facing == Facing::RIGHT) {
        return side_pose(side_angles(motion, frame, facing == Facing::LEFT));
    }
    return front_pose(motion, frame, female);
}

}  // namespace vd::gen
