/*
 * Paints the enemy animation strips. For each kind, generate_enemies builds a 4-frame idle strip
 * and a 6-frame walk strip, calling that kind's painter once per frame on a fresh canvas. The
 * goblin, skeleton and ogre reuse the 64-px character poses, mapped into the enemy frame by Place.
 * They are drawn on the BODY layer of a FigurePainter, where the z values, not the call order,
 * decide which part covers which. The wolf also uses a FigurePainter but builds its legs from the
 * frame phase, and the slime paints straight onto canvases. Weapons go onto the canvas after the
 * body layer, so they sit on top.
 */
#include "enemy_art.h"

#include <cmath>
#include <functional>
#include <string>

#include "character_painter.h"
#include "figure_painter.h"
#include "figure_pose.h"
#include "palette.h"

namespace vd::gen {

namespace {

struct Frame {
    int w, h;
};

// Maps a point of a 64-px character pose into an enemy frame: scaled by s, feet on the bottom row.
struct Place {
    Frame f;
    double s;
    // Worked example: in a 64x64 frame with s = 1, pose point (32, 60) maps to (32, 63), the
    // middle of the bottom row. In the 128x128 ogre frame with s = 2.1, point (32, 50) maps to
    // (64, 127 - 21) = (64, 106).
    Pt operator()(Pt p) const { return Pt{(p.x - 32) * s + f.w / 2.0, (p.y - 60) * s + f.h - 1}; }
};

struct HumanoidStyle {
    Rgba skin;
    Rgba cloth;
    double limb = 1.0;      // limb thickness factor
    double belly = 0;       // extra torso width
    double head = 1.0;      // head size factor
    // Tested as 1 for bones, 2 for the helm, club and wooden feet, and 0 for ears, nose and yellow
    // eyes.
    int kind = 0;           // 0 goblin, 1 skeleton, 2 ogre
};

// All parts go on the BODY layer, and FigurePainter keeps the higher z at each pixel. The far arm
// (1), far leg (2) and far foot (2.1) sit behind the torso (5). The near leg (5.5), near foot
// (5.7), near arm (10), fur (11), head (12) and helm (13) are in front, whatever order the calls
// come in.
void humanoid(FigurePainter& fp, const Pose& pose, const Place& at, const HumanoidStyle& st) {
    const double s = at.s;
    const Ramp skin = make_ramp(st.skin);
    const Ramp skin_far = make_ramp(shade(st.skin, 0.82));
    const Ramp cloth = make_ramp(st.cloth);
    const int w = at.f.w;
    const int h = at.f.h;
    const bool bones = st.kind == 1;
    // Limb radius in frame pixels; for the ogre this is 1.9 * 1.5 * 2.1 ≈ 6.0 px, for the skeleton
    // 1.0 * 1.0 * 1.0 = 1 px.
    const double lr = (bones ? 1.0 : 1.9) * st.limb * s;
    // Builds a two-segment limb as one mask, upper segment with radius r1 and lower with r2, so
    // the joint is covered by both capsules and shades as one part.
    auto limb = [&](Pt a, Pt b, Pt c, double r1, double r2) {
        Shape sh(w, h);
        const Pt A = at(a), B = at(b), C = at(c);
        sh.capsule(A.x, A.y, B.x, B.y, r1);
        sh.capsule(B.x, B.y, C.x, C.y, r2);
        return sh;
    };
    // Far limbs.
    fp.part(Layer::BODY, 1, limb(pose.shoulder_f, pose.elbow_f, pose.hand_f, lr, lr * 0.9), skin_far);
    fp.part(Layer::BODY, 2, limb(pose.hip_f, pose.knee_f, pose.ankle_f, lr * 1.2, lr * 1.05), skin_far);
    // Torso.
    Shape torso(w, h);
    const Pt sh = at(pose.shoulder_n);
    const Pt hp = at(pose.hip);
    // The ternary binds looser than +, so belly widens only non-skeleton torsos; the ogre gets
    // (4.6 + 2.5) * 2.1 ≈ 14.9 px half-width.
    const double tw = (bones ? 3.2 : 4.6 + st.belly) * s;
    // Six vertices: the top edge at shoulder height, a bulge forward (+x) at mid-height pushed
    // further out by belly, the bottom edge at the hips, and a slight bulge back on the left.
    torso.polygon({sh.x - tw, sh.y - 1.5 * s, sh.x + tw * 0.8, sh.y - 1.5 * s, hp.x + tw + st.belly * s * 0.8, (sh.y + hp.y) / 2,
                   hp.x + tw * 0.8, hp.y + 1.5 * s, hp.x - tw, hp.y + 1.5 * s, hp.x - tw - 0.5 * s, (sh.y + hp.y) / 2});
    // Only the ogre has belly > 0, so only it gets this extra paunch ellipse in front of the
    // waist.
    if (st.belly > 0) {
        torso.ellipse(hp.x + 1.5 * s, (sh.y + hp.y) / 2 + 2 * s, tw + 1.0 * s, (hp.y - sh.y) * 0.45);
    }
    fp.part(Layer::BODY, 5, torso, bones ? skin : cloth);
    if (bones) {
        // Ribs: dark gaps across the ribcage, and a spine behind.
        for (int i = 0; i < 4; ++i) {
            // Four rib rows 2.2*s apart starting 1.5*s below the shoulder, each a run of single
            // dots across the torso at z 5.1 so they sit just over the torso fill.
            const double y = sh.y + (1.5 + i * 2.2) * s;
            for (double x = sh.x - tw + 1.5 * s; x < sh.x + tw * 0.8 - 0.5 * s; x += 1) {
                fp.dot(Layer::BODY, 5.1, static_cast<int>(x), static_cast<int>(y), rgb(50, 44, 52));
            }
        }
        Shape pelvis(w, h);
        pelvis.ellipse(hp.x, hp.y, 3.6 * s, 2.0 * s);
        fp.part(Layer::BODY, 5.2, pelvis, skin);
    } else {
        // Belt and a loincloth flap.
        Shape belt(w, h);
        // The height is kept at least 1 px so the belt survives small scales.
        belt.rect(static_cast<int>(hp.x - tw - 0.5 * s), static_cast<int>(hp.y - 2 * s), static_cast<int>(2 * tw + 1.5 * s),
                  std::max(1, static_cast<int>(1.5 * s)));
        // Drawn without an outline so the belt reads as a band on the torso rather than a separate
        // piece.
        fp.part(Layer::BODY, 5.3, belt, make_ramp(pal::WOOD_DARK), false);
        Shape flap(w, h);
        flap.polygon({hp.x - 1.5 * s, hp.y, hp.x + 3.5 * s, hp.y, hp.x + 2.5 * s, hp.y + 5 * s, hp.x - 0.5 * s, hp.y + 5 * s});
        fp.part(Layer::BODY, 5.6, flap, cloth);
    }
    // Near leg and arm.
    fp.part(Layer::BODY, 5.5, limb(pose.hip_n, pose.knee_n, pose.ankle_n, lr * 1.2, lr * 1.05), skin);
    // Both feet are drawn in one loop. A foot whose ankle x equals the near ankle's gets z 5.7,
    // over the near leg; the other gets 2.1, just over the far leg. If both ankles share an x,
    // both take 5.7.
    for (Pt a : {pose.ankle_n, pose.ankle_f}) {
        Shape foot(w, h);
        const Pt A = at(a);
        foot.capsule(A.x - 0.5 * s, A.y + 1.2 * s, A.x + 2.8 * s, A.y + 1.4 * s, (bones ? 1.1 : 1.6) * s);
        fp.part(Layer::BODY, a.x == pose.ankle_n.x ? 5.7 : 2.1, foot, st.kind == 2 ? make_ramp(pal::WOOD) : skin_far);
    }
    fp.part(Layer::BODY, 10, limb(pose.shoulder_n, pose.elbow_n, pose.hand_n, lr, lr * 0.9), skin);
    // Head.
    const Pt hd = at(pose.head);
    // Head radius: for the goblin 6.3 * 1.25 * 0.9 ≈ 7.1 px.
    const double hr = 6.3 * st.head * s;
    Shape head(w, h);
    // The skull is lifted by 0.5*s with a jaw block below and in front; other heads add a snout
    // ellipse forward and down.
    if (bones) {
        head.ellipse(hd.x, hd.y - 0.5 * s, hr, hr * 0.95);
        head.rect(static_cast<int>(hd.x - hr * 0.2), static_cast<int>(hd.y + hr * 0.5), static_cast<int>(hr * 1.1),
                  static_cast<int>(hr * 0.6));
    } else {
        head.ellipse(hd.x, hd.y, hr, hr * 0.95);
        head.ellipse(hd.x + hr * 0.35, hd.y + hr * 0.45, hr * 0.7, hr * 0.6);
    }
    // Features sit on the +x side because the frames face right; the ears sweep to -x, behind the
    // head.
    if (st.kind == 0) {
        // Long ears swept back.
        head.polygon({hd.x - hr * 0.6, hd.y - hr * 0.2, hd.x - hr * 2.0, hd.y - hr * 0.9, hd.x - hr * 0.4, hd.y + hr * 0.35});
        head.rect(static_cast<int>(hd.x + hr * 0.85), static_cast<int>(hd.y), std::max(1, static_cast<int>(s * 2)),
                  std::max(1, static_cast<int>(s * 2)));  // nose
    }
    fp.part(Layer::BODY, 12, head, skin);
    // The eye sits forward of the head centre and slightly above it, matching the right-facing
    // view.
    const int ex = static_cast<int>(hd.x + hr * 0.45);
    const int ey = static_cast<int>(hd.y - hr * 0.05);
    if (bones) {
        Shape socket(w, h);
        socket.ellipse(ex, ey, 1.6 * s, 1.8 * s);
        // The socket is drawn flat, so it gets no shading or outline and stays one dark colour
        // under the glowing dot.
        fp.flat(Layer::BODY, 12.1, socket, rgb(30, 24, 34));
        fp.dot(Layer::BODY, 12.2, ex, ey, rgb(255, 80, 60));
        for (int i = 0; i < 3; ++i) {
            fp.dot(Layer::BODY, 12.2, static_cast<int>(hd.x + i * 1.5 * s), static_cast<int>(hd.y + hr * 0.75), rgb(60, 52, 60));
        }
    } else {
        // The eye is a block sz wide and sz + 1 tall, with one extra pixel beside it in a second
        // colour.
        const int sz = std::max(1, static_cast<int>(s));
        for (int dy = 0; dy < sz + 1; ++dy) {
            for (int dx = 0; dx < sz; ++dx) {
                fp.dot(Layer::BODY, 12.2, ex + dx, ey + dy, st.kind == 0 ? rgb(250, 210, 60) : rgb(40, 20, 20));
            }
        }
        fp.dot(Layer::BODY, 12.2, ex + sz, ey, st.kind == 0 ? rgb(60, 20, 20) : rgb(220, 60, 40));
        // Mouth with a tooth.
        const int my = static_cast<int>(hd.y + hr * 0.6);
        for (int dx = 0; dx < static_cast<int>(3 * s); ++dx) {
            fp.dot(Layer::BODY, 12.2, static_cast<int>(hd.x + hr * 0.2) + dx, my, rgb(60, 30, 30));
        }
        // One light pixel one row above the mouth line at z 12.3, over the mouth dots.
        fp.dot(Layer::BODY, 12.3, static_cast<int>(hd.x + hr * 0.6), my - 1, rgb(240, 236, 220));
    }
    if (st.kind == 2) {
        // Horned iron helm and a fur mantle.
        Shape helm(w, h);
        // The helm is an ellipse over the upper head; subtracting everything from just above the
        // head centre down to the frame bottom leaves only the dome.
        helm.ellipse(hd.x - 0.5 * s, hd.y - hr * 0.35, hr * 1.08, hr * 0.75);
        Shape face(w, h);
        face.rect(0, static_cast<int>(hd.y - hr * 0.2), w, h);
        helm.subtract(face);
        fp.part(Layer::BODY, 13, helm, make_ramp(pal::IRON));
        Shape horns(w, h);
        horns.polygon({hd.x - hr * 0.7, hd.y - hr * 0.6, hd.x - hr * 1.6, hd.y - hr * 1.5, hd.x - hr * 0.9, hd.y - hr * 0.2});
        horns.polygon({hd.x + hr * 0.5, hd.y - hr * 0.7, hd.x + hr * 0.9, hd.y - hr * 1.7, hd.x + hr * 0.9, hd.y - hr * 0.4});
        fp.part(Layer::BODY, 13.1, horns, make_ramp(rgb(230, 220, 190)));
        Shape fur(w, h);
        fur.ellipse(sh.x - 0.5 * s, sh.y + 0.5 * s, 6.5 * s, 3.2 * s);
        // At z 11 the mantle covers the near arm's shoulder (10) but stays under the head (12).
        fp.part(Layer::BODY, 11, fur, make_ramp(rgb(120, 92, 70)));
    }
}

using Painter = std::function<void(Canvas&, int frame, int frames, bool walking)>;

// Each frame is painted on its own empty canvas and pasted at x = i * f.w; a 6-frame wolf walk
// gives a 480x48 strip.
Canvas strip(Frame f, int frames, bool walking, const Painter& paint) {
    Canvas out(f.w * frames, f.h);
    for (int i = 0; i < frames; ++i) {
        Canvas frame(f.w, f.h);
        paint(frame, i, frames, walking);
        out.paste(frame, i * f.w, 0);
    }
    return out;
}

// Walking frames are spaced evenly over one stride; with 6 frames each step is 60 degrees of
// phase.
Pose enemy_pose(int i, int frames, bool walking) {
    if (walking) {
        return make_walk_pose(2 * M_PI * i / frames);
    }
    // Four idle frames run through the three character idle frames as 0, 1, 2, 1, so the loop
    // rises and settles back. i % 4 keeps the index inside the table.
    static const int idle_order[4] = {0, 1, 2, 1};
    return make_pose(Motion::IDLE, Facing::RIGHT, idle_order[i % 4], false);
}

// Draws the posed body first, then the weapon at the near hand's mapped position, so the weapon
// always covers the body.
void paint_humanoid_frame(Canvas& c, int i, int frames, bool walking, const HumanoidStyle& st, double s) {
    FigurePainter fp(c.width(), c.height());
    const Pose pose = enemy_pose(i, frames, walking);
    const Place at{Frame{c.width(), c.height()}, s};
    humanoid(fp, pose, at, st);
    c.draw(fp.layer(Layer::BODY), 0, 0);
    // Weapon in the near hand.
    const Pt hand = at(pose.hand_n);
    // The weapon angle in radians, 70 degrees while walking and 62 while idle; each branch below
    // subtracts its own offset.
    const double angle = (walking ? 70 : 62) * M_PI / 180;
    if (st.kind == 2) {
        // A spiked club.
        Canvas club(c.width(), c.height());
        // The club runs along angle - 0.9 rad: a handle from 3*s behind the hand to 14*s ahead of
        // it, and a thicker head from 8*s to 16*s.
        const double ca = std::cos(angle - 0.9);
        const double sa = std::sin(angle - 0.9);
        club.fill_capsule(hand.x - ca * 3 * s, hand.y - sa * 3 * s, hand.x + ca * 14 * s, hand.y + sa * 14 * s, 1.4 * s, pal::WOOD);
        club.fill_capsule(hand.x + ca * 8 * s, hand.y + sa * 8 * s, hand.x + ca * 16 * s, hand.y + sa * 16 * s, 3.0 * s, pal::WOOD_LIGHT);
        for (int k = 0; k < 4; ++k) {
            // Four spikes at 9.5, 11.5, 13.5 and 15.5 units along the club. Each is offset 3.2*s
            // along (-sa, ca), perpendicular to the club.
            const double t = 9.5 + k * 2.0;
            club.fill_circle(hand.x + ca * t * s - sa * 3.2 * s, hand.y + sa * t * s + ca * 3.2 * s, 0.9 * s, pal::IRON_LIGHT);
        }
        club.outline(pal::OUTLINE);
        c.draw(club, 0, 0);
    } else {
        // The goblin and skeleton differ only in the angle offset and the last argument (0.6*s
        // against 0.85*s).
        draw_sword(c, hand.x, hand.y, angle - (st.kind == 0 ? 1.9 : 2.2), st.kind == 0 ? 0.6 * s : 0.85 * s);
    }
}

void slime_frame(Canvas& c, int i, int frames, bool walking) {
    // t is the fraction of the loop. Walking uses half a sine, so a hop rises and lands within one
    // loop: in a 6-frame walk, frame 3 gives t = 0.5 and a 9 px hop.
    const double t = static_cast<double>(i) / frames;
    double hop = 0;
    double squash = 1.0;
    if (walking) {
        hop = std::sin(t * M_PI) * 9;
        // Frame 0 is squashed flat (0.8) as if landing, and the frames next to it on both sides
        // are stretched (1.1).
        squash = i == 0 ? 0.8 : (i == 1 || i == frames - 1 ? 1.1 : 1.0);
    } else {
        squash = 1.0 - 0.07 * std::sin(t * 2 * M_PI);
    }
    // Width shrinks as height grows. With squash 0.8 the body is 15 / √0.8 ≈ 16.8 wide and 10.4
    // tall.
    const double w = 15.0 / std::sqrt(squash);
    const double h = 13.0 * squash;
    // base is the bottom of the body, 2 px above the canvas bottom and raised by the hop.
    const double base = c.height() - 2 - hop;
    Canvas body(c.width(), c.height());
    const double cx = c.width() / 2.0;
    body.fill_ellipse(cx, base - h, w, h, rgb(88, 180, 76));
    body.fill_rect(static_cast<int>(cx - w), static_cast<int>(base - h), static_cast<int>(2 * w), static_cast<int>(h), Rgba{});
    body.fill_ellipse(cx, base - h, w, h, rgb(88, 180, 76));
    // A darker 2-px strip along the base, inset 2 px on each side.
    body.fill_rect(static_cast<int>(cx - w + 2), static_cast<int>(base - 2), static_cast<int>(2 * w - 4), 2, rgb(60, 140, 60));
    // Inner shading and core.
    body.fill_ellipse(cx + 2, base - h * 0.75, w * 0.6, h * 0.55, rgb(70, 156, 66));
    body.fill_circle(cx - 3, base - h * 0.6, 2.5, rgb(54, 120, 58));
    body.fill_ellipse(cx - w * 0.45, base - h * 1.45, 3.5, 2.2, rgb(200, 246, 180));
    body.set(static_cast<int>(cx - w * 0.6), static_cast<int>(base - h * 1.2), rgb(230, 255, 220));
    // Eyes looking right.
    for (double ex : {cx + 3.0, cx + 8.0}) {
        body.fill_rect(static_cast<int>(ex), static_cast<int>(base - h * 1.2), 2, 4, rgb(24, 30, 28));
        body.set(static_cast<int>(ex), static_cast<int>(base - h * 1.2), rgb(240, 255, 240));
    }
    body.outline(rgb(30, 70, 36));
    // The ground shadow appears only while airborne and narrows as the hop grows: at hop 9 it is
    // 0.55 of the body width. It is drawn on c before the body so the body covers it.
    if (hop > 1) {
        c.fill_ellipse(cx, c.height() - 2, w * (1.0 - hop / 20), 2, with_alpha(pal::INK, 60));
    }
    c.draw(body, 0, 0);
}

void wolf_frame(Canvas& c, int i, int frames, bool walking) {
    const int w = c.width();
    const int h = c.height();
    FigurePainter fp(w, h);
    const double ph = 2 * M_PI * i / frames;
    // Idle frames breathe by swelling the body and head ellipses by up to ±0.6 px; walking frames
    // bob the body up by up to 1.5 px.
    const double breathe = walking ? 0 : std::sin(ph) * 0.6;
    const double bob = walking ? std::abs(std::sin(ph)) * 1.5 : 0;
    const Ramp fur = make_ramp(rgb(112, 112, 126));
    const Ramp fur_far = make_ramp(rgb(86, 86, 100));
    const Ramp belly = make_ramp(rgb(172, 170, 180));
    const double ground = h - 2;
    // The back line hangs 17 px above the ground, minus the bob.
    const double body_y = ground - 17 - bob;
    // Legs: hind at x 26, fore at x 52; each pair has a near and a far leg in opposite phase.
    auto leg = [&](double hx, double phase, double z, const Ramp& r) {
        // Swing is a hip angle in radians (±0.55 while walking). The foot lifts up to 3.5 px only
        // while cos(ph + phase) is positive.
        const double swing = walking ? std::sin(ph + phase) * 0.55 : 0.05;
        const double lift = walking ? std::max(0.0, std::cos(ph + phase)) * 3.5 : 0;
        Shape s(w, h);
        const double kx = hx + std::sin(swing) * 6;
        const double ky = body_y + 8;
        const double fx = hx + std::sin(swing) * 9;
        const double fy = ground - lift;
        s.capsule(hx, body_y + 2, kx, ky, 2.6);
        s.capsule(kx, ky, fx, fy, 1.6);
        // A short horizontal capsule forward from the foot forms the paw.
        s.capsule(fx, fy, fx + 2.5, fy, 1.4);
        fp.part(Layer::BODY, z, s, r);
    };
    // The near hind leg and far fore leg share phase 0, and the other two share π. Diagonal legs
    // therefore move together.
    leg(26, M_PI, 1, fur_far);
    leg(53, 0, 1, fur_far);
    // Tail.
    Shape tail(w, h);
    const double sway = walking ? std::sin(ph) * 2 : std::sin(ph) * 1;
    tail.capsule(18, body_y - 1, 9, body_y - 6 + sway, 2.8);
    tail.capsule(9, body_y - 6 + sway, 5, body_y - 3 + sway, 2.0);
    fp.part(Layer::BODY, 2, tail, fur);
    // Body and chest.
    Shape body(w, h);
    body.ellipse(38, body_y, 19, 8 + breathe);
    body.ellipse(52, body_y - 1, 9, 9.5 + breathe);
    fp.part(Layer::BODY, 3, body, fur);
    Shape under(w, h);
    under.ellipse(44, body_y + 5, 12, 3.2);
    fp.part(Layer::BODY, 3.1, under, belly, false);
    // Head with snout and ears.
    Shape head(w, h);
    const double hx = 62;
    // While walking the head bobs twice per stride (ph * 2); idle it follows the breathing.
    const double hy = body_y - 9 + (walking ? std::sin(ph * 2) * 0.8 : breathe);
    head.ellipse(hx, hy, 6.5, 6);
    head.capsule(hx + 2, hy + 2, hx + 12, hy + 3.5, 3.0);
    head.polygon({hx - 4, hy - 3, hx - 1, hy - 12, hx + 2, hy - 4});
    head.polygon({hx + 0.5, hy - 4, hx + 3, hy - 11, hx + 5, hy - 3});
    fp.part(Layer::BODY, 4, head, fur);
    fp.dot(Layer::BODY, 4.2, static_cast<int>(hx + 2), static_cast<int>(hy - 1), rgb(250, 210, 60));
    fp.dot(Layer::BODY, 4.2, static_cast<int>(hx + 3), static_cast<int>(hy - 1), rgb(30, 20, 20));
    fp.dot(Layer::BODY, 4.2, static_cast<int>(hx + 14), static_cast<int>(hy + 2), rgb(30, 24, 30));
    for (int k = 0; k < 5; ++k) {
        fp.dot(Layer::BODY, 4.2, static_cast<int>(hx + 6 + k), static_cast<int>(hy + 5), rgb(70, 50, 56));
    }
    // Dark stripe along the back.
    for (int x = 22; x < 56; ++x) {
        // The stripe follows a parabola that is highest at x = 40 and lowers by about 2.7 px at x
        // = 22, tracing the curve of the back. Its z of 3.2 puts it over the body.
        const double yy = body_y - 7.5 + std::pow((x - 40) / 19.0, 2) * 3;
        fp.dot(Layer::BODY, 3.2, x, static_cast<int>(yy) + 1, rgb(70, 70, 84));
    }
    // The near legs go in last but at z 5, above body (3) and head (4), so they overlap the belly.
    leg(30, 0, 5, fur);
    leg(49, M_PI, 5, fur);
    c.draw(fp.layer(Layer::BODY), 0, 0);
}

}  // namespace

// Writes images/enemies/<name>/idle.png (4 frames) and walk.png (6 frames) for each kind. The
// frame size and the painter's scale are set per kind.
void generate_enemies(AssetWriter& out) {
    struct Kind {
        const char* name;
        Frame frame;
        Painter paint;
    };
    // HumanoidStyle fields in order: skin, cloth, limb, belly, head, kind.
    const HumanoidStyle goblin{rgb(118, 156, 72), rgb(120, 86, 56), 0.95, 0, 1.25, 0};
    const HumanoidStyle skeleton{rgb(226, 218, 196), rgb(0, 0, 0), 1.0, 0, 1.0, 1};
    const HumanoidStyle ogre{rgb(128, 138, 104), rgb(96, 70, 50), 1.5, 2.5, 1.0, 2};
    // The humanoid lambdas capture the styles by reference. The strips are all built inside this
    // function while the styles exist.
    const Kind kinds[] = {
        {"slime", {48, 48}, slime_frame},
        {"goblin", {64, 64},
         [&](Canvas& c, int i, int n, bool walk) { paint_humanoid_frame(c, i, n, walk, goblin, 0.9); }},
        {"skeleton", {64, 64},
         [&](Canvas& c, int i, int n, bool walk) { paint_humanoid_frame(c, i, n, walk, skeleton, 1.0); }},
        {"wolf", {80, 48}, wolf_frame},
        {"ogre_warlord", {128, 128},
         [&](Canvas& c, int i, int n, bool walk) { paint_humanoid_frame(c, i, n, walk, ogre, 2.1); }},
    };
    for (const Kind& k : kinds) {
        const std::string dir = std::string("images/enemies/") + k.name + "/";
        out.png(dir + "idle.png", strip(k.frame, 4, false, k.paint));
        out.png(dir + "walk.png", strip(k.frame, 6, true, k.paint));
    }
}

}  // namespace vd::gen
