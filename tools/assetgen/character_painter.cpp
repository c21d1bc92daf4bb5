/*
 * Paints one character frame for a given pose, facing and look as depth-tagged parts on a
 * FigurePainter. The file also provides two helpers that draw a sword and a swing trail directly
 * onto a Canvas. paint_character bundles the painter, pose, facing and look into a Ctx, then runs
 * the body, legs, feet, torso, head, hair and extra painters in turn. Each painter builds Shapes
 * on a FRAME-sized grid and passes them to part or dot with a Layer and a depth. Side views take
 * limb positions from the near and far pose points and darken the far limbs. Front and back views
 * give both limbs the same depth and colour.
 */
#include "character_painter.h"

#include <algorithm>
#include <cmath>

#include "palette.h"

namespace vd::gen {

namespace {

// Every frame, and every Shape made by blank(), is FRAME × FRAME pixels. The chainmail and hair
// texture loops scan exactly this area.
constexpr int FRAME = 64;

// Depths (larger is nearer the viewer).
constexpr double Z_FAR_ARM = 1.0;
// From back to front: far arm, far leg, hair behind the body, torso, near leg, shirt, neck,
// front-view arms, head, hair, side-view near arm, extras. The small offsets added below (+0.05 to
// +0.6) place a detail just above its base part without crossing into the next constant; for
// example, near-foot 5.8 stays below shirt 6.0.
constexpr double Z_FAR_LEG = 2.0;
constexpr double Z_HAIR_BACK = 3.0;
constexpr double Z_TORSO = 5.0;
constexpr double Z_NEAR_LEG = 5.5;
constexpr double Z_SHIRT = 6.0;
constexpr double Z_NECK = 6.5;
constexpr double Z_FRONT_ARM = 7.0;  // front and back views: both arms beside the torso
constexpr double Z_NEAR_ARM = 14.0;  // in front of the head and hair when raised
constexpr double Z_HEAD = 12.0;
constexpr double Z_HAIR = 13.0;
constexpr double Z_EXTRA = 16.0;

// Fresh FRAME-sized Shape that each part below starts from before adding primitives.
Shape blank() { return Shape(FRAME, FRAME); }

Rgba skin_of(const Look& look) { return look.female ? rgb(234, 188, 150) : rgb(222, 170, 128); }

// Interpolation is not clamped. lerp((0,0), (10,4), 0.5) = (5,2).
Pt lerp(Pt a, Pt b, double t) { return Pt{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

// Darkens every tone of the ramp by f but keeps its line colour. The factor 0.84 is used for far
// limbs and sleeves.
Ramp darker(const Ramp& r, double f) {
    return Ramp{shade(r.light, f), shade(r.base, f), shade(r.mid, f), shade(r.dark, f), r.line};
}

// Holds references to paint_character's painter and arguments, so a Ctx is only valid during that
// call. The side flag comes from the pose, and back only from the facing.
struct Ctx {
    FigurePainter& fp;
    const Pose& p;
    Facing facing;
    const Look& look;
    bool side() const { return p.side; }
    bool back() const { return facing == Facing::BACK; }
};

// ----- body (skin) -----

Shape torso_shape(const Ctx& c, double grow) {
    // grow pads the outline outward so each layer covers the one beneath it. Callers use 0 for
    // skin, 0.3 for underclothes, 0.6 for trousers, 0.7 for the shirt and 0.9 for the belt.
    const Pose& p = c.p;
    Shape s = blank();
    if (c.side()) {
        const Pt sh = p.shoulder_n;
        const Pt h = p.hip;
        const double chest = c.look.female ? 4.4 : 4.6;
        // In the side view the chest bulges toward +x, the same direction as the side-view nose
        // and eyes in paint_head.
        s.polygon({sh.x - 4.2 - grow, sh.y - 1.5 - grow, sh.x + 3.0 + grow, sh.y - 1.5 - grow,
                   sh.x + chest + grow, sh.y + 3.5, h.x + 3.6 + grow, h.y - 3.0, h.x + 4.0 + grow, h.y + 1.5 + grow,
                   h.x - 4.2 - grow, h.y + 1.5 + grow, h.x - 4.6 - grow, h.y - 4.0, sh.x - 4.8 - grow, sh.y + 3.0});
        // The female side view adds a bust ellipse ahead of the chest.
        if (c.look.female) {
            s.ellipse(sh.x + 2.8, sh.y + 4.2, 2.6 + grow, 2.2 + grow);
        }
    } else {
        const double sw = c.look.female ? 5.6 : 6.6;
        const double waist = c.look.female ? 4.2 : 5.0;
        const double hips = c.look.female ? 5.8 : 5.4;
        const Pt n = p.neck;
        const Pt h = p.hip;
        // Front and back views use a trapezoid centred on neck.x, not hip.x. For a male it runs
        // from shoulders at ±6.6 to a waist of ±5.0 at hip.y − 4.5 and hips of ±5.4 at hip.y +
        // 1.5.
        s.polygon({n.x - sw - grow, n.y + 1.5 - grow, n.x + sw + grow, n.y + 1.5 - grow, n.x + waist + grow,
                   h.y - 4.5, n.x + hips + grow, h.y + 1.5 + grow, n.x - hips - grow, h.y + 1.5 + grow,
                   n.x - waist - grow, h.y - 4.5});
        // Rounded shoulder caps at both ends of the shoulder line.
        s.ellipse(n.x - sw + 0.5, n.y + 2.8, 2.2 + grow, 2.0 + grow);
        s.ellipse(n.x + sw - 0.5, n.y + 2.8, 2.2 + grow, 2.0 + grow);
    }
    return s;
}

Shape arm_shape(Pt shoulder, Pt elbow, Pt hand, double r_upper, double r_fore) {
    Shape s = blank();
    // The two capsules share the elbow point, and their round caps fill the joint at any bend
    // angle.
    s.capsule(shoulder.x, shoulder.y, elbow.x, elbow.y, r_upper);
    s.capsule(elbow.x, elbow.y, hand.x, hand.y, r_fore);
    return s;
}

Shape leg_shape(Pt hip, Pt knee, Pt ankle, double r_thigh, double r_shin) {
    Shape s = blank();
    s.capsule(hip.x, hip.y, knee.x, knee.y, r_thigh);
    s.capsule(knee.x, knee.y, ankle.x, ankle.y, r_shin);
    return s;
}

void paint_body(const Ctx& c) {
    const Pose& p = c.p;
    const Ramp skin = make_ramp(skin_of(c.look));
    const Ramp skin_far = darker(skin, 0.84);
    const Ramp cloth = make_ramp(rgb(200, 192, 172));  // plain underclothes
    // In the side view the far limbs use the darker ramp and the lowest depths. The near leg (5.5)
    // lies over the torso (5.0), and the near arm (14.0) lies over the head and hair.
    if (c.side()) {
        c.fp.part(Layer::BODY, Z_FAR_ARM, arm_shape(p.shoulder_f, p.elbow_f, p.hand_f, 1.9, 1.6), skin_far);
        Shape hf = blank();
        hf.ellipse(p.hand_f.x, p.hand_f.y, 1.9, 1.9);
        // Each hand is a small disc at +0.05, just above its own arm.
        c.fp.part(Layer::BODY, Z_FAR_ARM + 0.05, hf, skin_far);
        c.fp.part(Layer::BODY, Z_FAR_LEG, leg_shape(p.hip_f, p.knee_f, p.ankle_f, 2.3, 1.9), skin_far);
        c.fp.part(Layer::BODY, Z_NEAR_LEG, leg_shape(p.hip_n, p.knee_n, p.ankle_n, 2.3, 1.9), skin);
        c.fp.part(Layer::BODY, Z_NEAR_ARM, arm_shape(p.shoulder_n, p.elbow_n, p.hand_n, 1.9, 1.6), skin);
        Shape hn = blank();
        hn.ellipse(p.hand_n.x, p.hand_n.y, 2.0, 2.0);
        c.fp.part(Layer::BODY, Z_NEAR_ARM + 0.05, hn, skin);
    } else {
        // Front and back views: both legs sit behind the torso, and both arms sit in front of the
        // shirt but behind the head.
        c.fp.part(Layer::BODY, Z_FAR_LEG, leg_shape(p.hip_n, p.knee_n, p.ankle_n, 2.4, 2.0), skin);
        c.fp.part(Layer::BODY, Z_FAR_LEG, leg_shape(p.hip_f, p.knee_f, p.ankle_f, 2.4, 2.0), skin);
        c.fp.part(Layer::BODY, Z_FRONT_ARM, arm_shape(p.shoulder_n, p.elbow_n, p.hand_n, 1.8, 1.6), skin);
        c.fp.part(Layer::BODY, Z_FRONT_ARM, arm_shape(p.shoulder_f, p.elbow_f, p.hand_f, 1.8, 1.6), skin);
        for (Pt h : {p.hand_n, p.hand_f}) {
            Shape hs = blank();
            hs.ellipse(h.x, h.y, 2.0, 2.1);
            c.fp.part(Layer::BODY, Z_FRONT_ARM + 0.05, hs, skin);
        }
    }
    c.fp.part(Layer::BODY, Z_TORSO, torso_shape(c, 0), skin);
    // Underclothes over the hips.
    Shape shorts = blank();
    shorts.rect(static_cast<int>(p.hip.x - 5), static_cast<int>(p.hip.y - 3), 10, 5);
    Shape torso_area = torso_shape(c, 0.4);
    // Underclothes are the torso grown by 0.3 and cut to the rows from hip.y − 3 down. At Z_TORSO
    // + 0.1 they sit just above the skin and below trousers (Z_TORSO + 0.3) and the side-view near
    // leg.
    Shape under = torso_shape(c, 0.3);
    under.clip_rows(static_cast<int>(p.hip.y - 3), FRAME);
    c.fp.part(Layer::BODY, Z_TORSO + 0.1, under, cloth);
    if (c.look.female) {
        Shape top = torso_shape(c, 0.3);
        // Female figures also get a chest band from neck.y + 2.5 to neck.y + 7.5.
        top.clip_rows(static_cast<int>(p.neck.y + 2.5), static_cast<int>(p.neck.y + 7.5));
        c.fp.part(Layer::BODY, Z_TORSO + 0.1, top, cloth);
    }
    Shape neck = blank();
    // The neck runs 3.5 px upward from the neck point. Its depth of 6.5 is above the shirt at 6.0.
    neck.capsule(p.neck.x, p.neck.y, p.neck.x, p.neck.y - 3.5, 2.0);
    c.fp.part(Layer::BODY, Z_NECK, neck, darker(skin, 0.92));
}

// ----- head -----

void paint_head(const Ctx& c) {
    // The head is a skull ellipse plus a jaw ellipse. Features are single pixels at Z_HEAD + 0.2,
    // above head and ear but below hair at 13.
    const Pose& p = c.p;
    const Pt h = p.head;
    const Ramp skin = make_ramp(skin_of(c.look));
    const Rgba eye = rgb(40, 30, 44);
    const Rgba brow = shade(c.look.hair_colour, 0.7);
    const Rgba mouth = shade(skin_of(c.look), 0.66);
    Shape head = blank();
    if (c.side()) {
        // In the side view the jaw is shifted toward +x, and the nose is a 1 × 2 rectangle at h.x
        // + 5.5.
        head.ellipse(h.x - 0.5, h.y - 0.5, 6.4, 6.6);
        head.ellipse(h.x + 1.8, h.y + 2.6, 4.6, 4.3);
        head.rect(static_cast<int>(h.x + 5.5), static_cast<int>(h.y), 1, 2);  // nose
        c.fp.part(Layer::HEAD, Z_HEAD, head, skin);
        // Ear.
        Shape ear = blank();
        ear.ellipse(h.x - 1.5, h.y + 1.0, 1.5, 1.9);
        c.fp.part(Layer::HEAD, Z_HEAD + 0.1, ear, darker(skin, 0.95));
        // Side eye: a two-pixel pupil at h.x + 3 with a highlight to its right. The brow is three
        // pixels two rows higher, and female figures get one lash pixel. The mouth is two pixels
        // at h.y + 4.
        const int ex = static_cast<int>(h.x + 3.0);
        const int ey = static_cast<int>(h.y);
        c.fp.dot(Layer::HEAD, Z_HEAD + 0.2, ex, ey, eye);
        c.fp.dot(Layer::HEAD, Z_HEAD + 0.2, ex, ey + 1, eye);
        c.fp.dot(Layer::HEAD, Z_HEAD + 0.2, ex + 1, ey, rgb(236, 236, 240));
        c.fp.dot(Layer::HEAD, Z_HEAD + 0.2, ex - 1, ey - 2, brow);
        c.fp.dot(Layer::HEAD, Z_HEAD + 0.2, ex, ey - 2, brow);
        c.fp.dot(Layer::HEAD, Z_HEAD + 0.2, ex + 1, ey - 2, brow);
        if (c.look.female) {
            c.fp.dot(Layer::HEAD, Z_HEAD + 0.2, ex + 1, ey - 1, eye);
        }
        c.fp.dot(Layer::HEAD, Z_HEAD + 0.2, static_cast<int>(h.x + 4.0), static_cast<int>(h.y + 4.0),
                 c.look.female ? rgb(186, 90, 90) : mouth);
        c.fp.dot(Layer::HEAD, Z_HEAD + 0.2, static_cast<int>(h.x + 5.0), static_cast<int>(h.y + 4.0),
                 c.look.female ? rgb(186, 90, 90) : mouth);
    } else {
        head.ellipse(h.x, h.y - 0.5, 6.6, 6.6);
        head.ellipse(h.x, h.y + 2.6, 5.0, 4.4);
        c.fp.part(Layer::HEAD, Z_HEAD, head, skin);
        for (double side : {-1.0, 1.0}) {
            Shape ear = blank();
            ear.ellipse(h.x + side * 6.6, h.y + 1.2, 1.3, 1.8);
            // Ears are placed at ±6.6 at Z_HEAD − 0.1, so the head covers their inner half.
            c.fp.part(Layer::HEAD, Z_HEAD - 0.1, ear, darker(skin, 0.92));
        }
        // A back view draws no eyes, nose or mouth.
        if (!c.back()) {
            for (int side : {-1, 1}) {
                // Flooring keeps the eyes symmetric in pixel centres. With h.x = 32 the columns
                // are 29 and 34, whose centres 29.5 and 34.5 are equally far from 32. The
                // highlight is placed on the nose side of each eye.
                const int ex = static_cast<int>(std::floor(h.x + side * 2.6));
                const int ey = static_cast<int>(h.y + 0.5);
                c.fp.dot(Layer::HEAD, Z_HEAD + 0.2, ex, ey, eye);
                c.fp.dot(Layer::HEAD, Z_HEAD + 0.2, ex, ey + 1, eye);
                c.fp.dot(Layer::HEAD, Z_HEAD + 0.2, ex + (side < 0 ? 1 : -1), ey, rgb(236, 236, 240));
                c.fp.dot(Layer::HEAD, Z_HEAD + 0.2, ex, ey - 2, brow);
                c.fp.dot(Layer::HEAD, Z_HEAD + 0.2, ex + (side < 0 ? -1 : 1), ey - 2, brow);
                if (c.look.female) {
                    c.fp.dot(Layer::HEAD, Z_HEAD + 0.2, ex + (side < 0 ? -1 : 1), ey - 1, eye);
                }
            }
            // One nose-shadow pixel at h.y + 3 and two lip pixels at h.y + 5.
            c.fp.dot(Layer::HEAD, Z_HEAD + 0.2, static_cast<int>(h.x), static_cast<int>(h.y + 3), shade(skin.base, 0.82));
            const Rgba lips = c.look.female ? rgb(186, 90, 90) : mouth;
            c.fp.dot(Layer::HEAD, Z_HEAD + 0.2, static_cast<int>(h.x) - 1, static_cast<int>(h.y + 5), lips);
            c.fp.dot(Layer::HEAD, Z_HEAD + 0.2, static_cast<int>(h.x), static_cast<int>(h.y + 5), lips);
        }
    }
}

// ----- clothing -----

Rgba torso_colour(TorsoStyle s) {
    // NONE falls through to black, but paint_torso returns before asking for a colour in that
    // case.
    switch (s) {
        case TorsoStyle::TSHIRT:
            return rgb(72, 98, 158);
        case TorsoStyle::TUNIC:
            return rgb(150, 40, 46);
        case TorsoStyle::LEATHER:
            return rgb(126, 82, 48);
        case TorsoStyle::CHAINMAIL:
            return rgb(128, 134, 148);
        case TorsoStyle::NONE:
            break;
    }
    return rgb(0, 0, 0);
}

void paint_torso(const Ctx& c) {
    const TorsoStyle style = c.look.torso;
    if (style == TorsoStyle::NONE) {
        return;
    }
    const Pose& p = c.p;
    const Ramp cloth = make_ramp(torso_colour(style));
    Shape body = torso_shape(c, 0.7);
    // The default hem matches the bottom of the torso outline at hip.y + 1.5.
    double hem = p.hip.y + 1.5;
    // Tunic and chainmail add a flared skirt from hip.y − 3 down to hip.y + 6 and move the hem
    // there.
    if (style == TorsoStyle::TUNIC || style == TorsoStyle::CHAINMAIL) {
        // Skirted to mid thigh.
        const double w = c.side() ? 5.2 : (c.look.female ? 6.6 : 6.2);
        const double flare = c.side() ? 1.2 : 1.0;
        body.polygon({p.hip.x - w, p.hip.y - 3, p.hip.x + w, p.hip.y - 3, p.hip.x + w + flare, p.hip.y + 6,
                      p.hip.x - w - flare, p.hip.y + 6});
        hem = p.hip.y + 6;
    }
    // The rows run up to and including the hem row.
    body.clip_rows(0, static_cast<int>(hem) + 1);
    c.fp.part(Layer::TORSO, Z_SHIRT, body, cloth);
    // Sleeves.
    const double sleeve_len = style == TorsoStyle::TSHIRT ? 0.55 : (style == TorsoStyle::LEATHER ? 0.45 : 1.0);
    auto sleeve = [&](Pt sh, Pt el, Pt hand, double z, const Ramp& r) {
        Shape s = blank();
        if (sleeve_len <= 1.0) {
            // The upper capsule reaches sleeve_len × 1.6 of the way to the elbow, capped at 1.
            // That is 0.88 for a T-shirt and 0.72 for leather. Only full sleeves continue along
            // the forearm to 75 % of the way to the hand.
            const Pt end = lerp(sh, el, sleeve_len * 1.6 > 1.0 ? 1.0 : sleeve_len * 1.6);
            s.capsule(sh.x, sh.y, end.x, end.y, 2.4);
            if (sleeve_len >= 1.0) {
                const Pt wrist = lerp(el, hand, 0.75);
                s.capsule(el.x, el.y, wrist.x, wrist.y, 2.1);
            }
        }
        c.fp.part(Layer::TORSO, z, s, r);
    };
    if (c.side()) {
        // Each sleeve sits 0.5 above its arm. The far one uses the darker ramp, matching the far
        // arm's skin.
        sleeve(p.shoulder_f, p.elbow_f, p.hand_f, Z_FAR_ARM + 0.5, darker(cloth, 0.84));
        sleeve(p.shoulder_n, p.elbow_n, p.hand_n, Z_NEAR_ARM + 0.5, cloth);
    } else {
        sleeve(p.shoulder_n, p.elbow_n, p.hand_n, Z_FRONT_ARM + 0.5, cloth);
        sleeve(p.shoulder_f, p.elbow_f, p.hand_f, Z_FRONT_ARM + 0.5, cloth);
    }
    // Details.
    const Rgba seam = cloth.dark;
    if (style == TorsoStyle::TSHIRT && !c.back()) {
        // Collar.
        const int nx = static_cast<int>(p.neck.x);
        const int ny = static_cast<int>(p.neck.y);
        if (c.side()) {
            c.fp.dot(Layer::TORSO, Z_SHIRT + 0.1, nx + 1, ny, seam);
            c.fp.dot(Layer::TORSO, Z_SHIRT + 0.1, nx + 2, ny + 1, seam);
        } else {
            // Front collar: dx = ±2 lands on row ny + 1 and dx = −1..1 on row ny + 2, giving a
            // shallow dip.
            for (int dx = -2; dx <= 2; ++dx) {
                c.fp.dot(Layer::TORSO, Z_SHIRT + 0.1, nx + dx, ny + 1 + (std::abs(dx) < 2 ? 1 : 0), seam);
            }
        }
    }
    if (style == TorsoStyle::TUNIC || style == TorsoStyle::LEATHER) {
        // Belt with a buckle.
        Shape belt = torso_shape(c, 0.9);
        belt.clip_rows(static_cast<int>(p.hip.y - 3), static_cast<int>(p.hip.y - 1));
        c.fp.part(Layer::TORSO, Z_SHIRT + 0.2, belt, make_ramp(rgb(70, 44, 30)), false);
        const int bx = c.side() ? static_cast<int>(p.hip.x + 3) : static_cast<int>(p.hip.x);
        if (!c.back()) {
            c.fp.dot(Layer::TORSO, Z_SHIRT + 0.3, bx, static_cast<int>(p.hip.y - 3), pal::GOLD_LIGHT);
            c.fp.dot(Layer::TORSO, Z_SHIRT + 0.3, bx, static_cast<int>(p.hip.y - 2), pal::GOLD);
        }
    }
    if (style == TorsoStyle::LEATHER) {
        // Shoulder pads and stitching.
        for (Pt sh : c.side() ? std::vector<Pt>{p.shoulder_n} : std::vector<Pt>{p.shoulder_n, p.shoulder_f}) {
            Shape pad = blank();
            pad.ellipse(sh.x, sh.y, 3.0, 2.4);
            c.fp.part(Layer::TORSO, (c.side() ? Z_NEAR_ARM : Z_FRONT_ARM) + 0.6, pad, make_ramp(rgb(104, 66, 40)));
        }
        // A stitch pixel every second row down the middle, from neck.y + 4 to hip.y − 3.
        for (int y = static_cast<int>(p.neck.y + 4); y < static_cast<int>(p.hip.y - 3); y += 2) {
            c.fp.dot(Layer::TORSO, Z_SHIRT + 0.1, static_cast<int>(c.side() ? p.hip.x + 1 : p.hip.x), y, cloth.light);
        }
    }
    if (style == TorsoStyle::CHAINMAIL) {
        // Ring texture: a checker of darker pixels over the mail.
        for (int y = 0; y < FRAME; ++y) {
            for (int x = 0; x < FRAME; ++x) {
                // A pixel is marked only where it and both diagonal neighbours lie inside the
                // mail, so the outline stays plain. (x + y) % 3 == 0 gives diagonal lines three
                // pixels apart. The dots use depth 6.05, between the shirt and the collar details.
                if (body.has(x, y) && body.has(x + 1, y + 1) && body.has(x - 1, y - 1) && ((x + y) % 3 == 0)) {
                    c.fp.dot(Layer::TORSO, Z_SHIRT + 0.05, x, y, cloth.mid);
                }
            }
        }
    }
}

Rgba leg_colour(LegStyle s) {
    // Any style other than LEGGINGS gets the brown colour. NONE never reaches here because
    // paint_legs returns first.
    return s == LegStyle::LEGGINGS ? rgb(62, 66, 82) : rgb(104, 76, 54);
}

void paint_legs(const Ctx& c) {
    if (c.look.legs == LegStyle::NONE) {
        return;
    }
    const Pose& p = c.p;
    const Ramp cloth = make_ramp(leg_colour(c.look.legs));
    // The radii for both styles exceed the bare-leg radii in paint_body (2.3/1.9 side, 2.4/2.0
    // front), so the cloth hides the skin limb.
    const double rt = c.look.legs == LegStyle::PANTS ? 2.8 : 2.5;
    const double rs = c.look.legs == LegStyle::PANTS ? 2.4 : 2.1;
    auto leg = [&](Pt hip, Pt knee, Pt ankle, double z, const Ramp& r) {
        // Trousers stop at 86 % of the way from knee to ankle, leaving the ankle for the shoes.
        const Pt cuff = lerp(knee, ankle, 0.86);
        c.fp.part(Layer::LEGS, z, leg_shape(hip, knee, cuff, rt, rs), r);
    };
    if (c.side()) {
        leg(p.hip_f, p.knee_f, p.ankle_f, Z_FAR_LEG + 0.2, darker(cloth, 0.84));
        leg(p.hip_n, p.knee_n, p.ankle_n, Z_NEAR_LEG + 0.1, cloth);
    } else {
        leg(p.hip_n, p.knee_n, p.ankle_n, Z_FAR_LEG + 0.2, cloth);
        leg(p.hip_f, p.knee_f, p.ankle_f, Z_FAR_LEG + 0.2, cloth);
    }
    // The hip area is the torso grown by 0.6 from hip.y − 3 down, at Z_TORSO + 0.3, above the
    // underclothes.
    Shape hips = torso_shape(c, 0.6);
    hips.clip_rows(static_cast<int>(p.hip.y - 3), FRAME);
    c.fp.part(Layer::LEGS, Z_TORSO + 0.3, hips, cloth);
    // Waistband.
    Shape band = torso_shape(c, 0.6);
    // A one-row darker waistband at the top of the trousers.
    band.clip_rows(static_cast<int>(p.hip.y - 3), static_cast<int>(p.hip.y - 2));
    c.fp.part(Layer::LEGS, Z_TORSO + 0.35, band, make_ramp(shade(cloth.base, 0.7)), false);
}

void paint_feet(const Ctx& c) {
    if (c.look.feet == FeetStyle::NONE) {
        return;
    }
    const Pose& p = c.p;
    const bool boots = c.look.feet == FeetStyle::BOOTS;
    const Ramp leather = make_ramp(boots ? rgb(88, 56, 36) : rgb(66, 44, 34));
    // In the side view, angle comes from the pose's foot_f or foot_n. Front views pass 0 and do
    // not use it.
    auto foot = [&](Pt ankle, Pt knee, double angle, double z, const Ramp& r) {
        Shape s = blank();
        if (c.side()) {
            const double ca = std::cos(angle);
            const double sa = std::sin(angle);
            // Heel behind the ankle, toe ahead of it, along the sole angle.
            const Pt heel{ankle.x - 1.0 * ca, ankle.y + 1.2 - 1.0 * sa};
            const Pt toe{ankle.x + 3.6 * ca, ankle.y + 1.4 + 3.6 * sa};
            s.capsule(heel.x, heel.y, toe.x, toe.y, 1.6);
            s.ellipse(ankle.x + 0.3, ankle.y, 2.0, 1.8);
        } else {
            s.ellipse(ankle.x, ankle.y + 1.3, 2.5, 1.9);
            s.ellipse(ankle.x, ankle.y - 0.2, 2.0, 1.6);
        }
        if (boots) {
            // Boots add a shaft reaching 55 % of the way to the knee with radius 2.5. Near feet
            // sit at 5.8, above near trousers at 5.6, so the shaft covers the trouser leg.
            const Pt top = lerp(ankle, knee, 0.55);
            s.capsule(ankle.x, ankle.y, top.x, top.y, 2.5);
        }
        c.fp.part(Layer::FEET, z, s, r);
    };
    if (c.side()) {
        foot(p.ankle_f, p.knee_f, p.foot_f, Z_FAR_LEG + 0.4, darker(leather, 0.84));
        foot(p.ankle_n, p.knee_n, p.foot_n, Z_NEAR_LEG + 0.3, leather);
    } else {
        foot(p.ankle_n, p.knee_n, 0, Z_FAR_LEG + 0.4, leather);
        foot(p.ankle_f, p.knee_f, 0, Z_FAR_LEG + 0.4, leather);
    }
}

// ----- hair -----

void paint_hair(const Ctx& c) {
    // front is drawn over the head at Z_HAIR. back hangs behind the body at Z_HAIR_BACK.
    const HairStyle style = c.look.hair;
    if (style == HairStyle::NONE) {
        return;
    }
    const Pose& p = c.p;
    const Pt h = p.head;
    const Ramp hair = make_ramp(c.look.hair_colour);
    // hair_swing shifts only the lower ends of hanging strands sideways.
    const double sway = p.hair_swing;
    Shape front = blank();  // drawn over the head
    Shape back = blank();   // hanging behind the body
    if (c.side()) {
        // Cap over the skull, leaving the face (in front of x = h.x + 2 and below the brow) free.
        const double volume = style == HairStyle::CURLY ? 1.8 : (style == HairStyle::CROP ? -0.3 : 0.6);
        front.ellipse(h.x - 0.8, h.y - 2.2, 6.8 + volume, 5.8 + volume);
        Shape face = blank();
        // Face region to cut out of the hair: every column from h.x + 1 forward, from h.y − 2.5
        // down.
        face.polygon({h.x + 1.0, h.y - 2.5, h.x + 9, h.y - 2.5, h.x + 9, h.y + 9, h.x + 1.0, h.y + 9});
        switch (style) {
            case HairStyle::PAGE:
                front.polygon({h.x - 7.6, h.y - 2, h.x - 2, h.y - 2, h.x - 1.5, h.y + 5.5, h.x - 7.4, h.y + 5.5});
                front.ellipse(h.x + 3.5, h.y - 3.5, 4.0, 2.2);  // fringe
                // Starting the face cutout lower, at h.y − 1.5, leaves a one-row fringe over the
                // forehead.
                face.clip_rows(static_cast<int>(h.y - 1.5), FRAME);
                break;
            case HairStyle::CROP:
                front.polygon({h.x - 6.8, h.y - 2, h.x - 3, h.y - 2, h.x - 3.5, h.y + 2, h.x - 6.2, h.y + 2});
                break;
            case HairStyle::LONG:
                front.polygon({h.x - 7.6, h.y - 2, h.x - 1.5, h.y - 2, h.x - 2.5, h.y + 8, h.x - 7.0, h.y + 8});
                back.capsule(h.x - 5.0, h.y + 2, h.x - 5.5 + sway, h.y + 17, 3.4);
                front.ellipse(h.x + 3.0, h.y - 3.4, 3.6, 1.8);
                face.clip_rows(static_cast<int>(h.y - 2), FRAME);
                break;
            case HairStyle::PONYTAIL:
                front.ellipse(h.x - 7.4, h.y - 1.0, 2.0, 2.0);  // the tie
                // The ponytail is two segments, and the lower one swings 1.4 × sway at its end.
                back.capsule(h.x - 8.2, h.y, h.x - 10.5 + sway, h.y + 9, 2.0);
                back.capsule(h.x - 10.5 + sway, h.y + 9, h.x - 9.5 + sway * 1.4, h.y + 14, 1.5);
                break;
            case HairStyle::SPIKED:
                // Five spikes across the skull lean back further with each index (lean −1.5 to
                // −2.7). The middle one is 1 px taller.
                for (int i = 0; i < 5; ++i) {
                    const double bx = h.x - 6 + i * 2.6;
                    const double lean = -1.5 - i * 0.3;
                    front.polygon({bx - 1.8, h.y - 4, bx + 1.8, h.y - 4.5, bx + lean, h.y - 10.5 + (i == 2 ? -1 : 0)});
                }
                front.polygon({h.x - 7.2, h.y - 3, h.x - 11, h.y - 4, h.x - 7.0, h.y + 1});
                break;
            case HairStyle::CURLY:
                front.ellipse(h.x - 3.0, h.y + 1.5, 5.5, 6.5);
                for (int i = 0; i < 7; ++i) {
                    // Seven blobs on an arc from about −171° in steps of 0.5 rad, ending near 0°,
                    // running from behind the head over the top to the front.
                    const double a = -M_PI * 0.95 + i * 0.5;
                    front.ellipse(h.x - 1 + std::cos(a) * 7.8, h.y - 1.5 + std::sin(a) * 7.0, 2.2, 2.2);
                }
                face.clip_rows(static_cast<int>(h.y - 1.8), FRAME);
                break;
            case HairStyle::NONE:
                break;
        }
        // The face is subtracted after every style has added its pieces, so no style covers the
        // face region.
        front.subtract(face);
    } else {
        const bool bk = c.back();
        const double volume = style == HairStyle::CURLY ? 1.8 : (style == HairStyle::CROP ? -0.3 : 0.6);
        front.ellipse(h.x, h.y - 2.2, 7.0 + volume, 5.8 + volume);
        Shape face = blank();
        // A back view leaves face empty, so the subtraction removes nothing and the hair covers
        // the whole head.
        if (!bk) {
            face.polygon({h.x - 5.6, h.y - 2.0, h.x + 5.6, h.y - 2.0, h.x + 5.6, h.y + 9, h.x - 5.6, h.y + 9});
        }
        switch (style) {
            case HairStyle::PAGE:
                front.rect(static_cast<int>(h.x - 7.6), static_cast<int>(h.y - 2), 16, 8);
                if (!bk) {
                    face.clip_rows(static_cast<int>(h.y - 1.5), FRAME);
                }
                break;
            case HairStyle::CROP:
                // Crop shows three rows of hair from the front and six from behind.
                front.rect(static_cast<int>(h.x - 7), static_cast<int>(h.y - 2), 14, bk ? 6 : 3);
                break;
            case HairStyle::LONG:
                // From behind, long hair is one polygon in front of the head. From the front, a
                // block frames the face and a curtain hangs behind the body.
                if (bk) {
                    front.polygon({h.x - 7.6, h.y - 2, h.x + 7.6, h.y - 2, h.x + 6.5, h.y + 15, h.x + 3, h.y + 16.5,
                                   h.x - 3, h.y + 16.5, h.x - 6.5, h.y + 15});
                } else {
                    front.rect(static_cast<int>(h.x - 7.6), static_cast<int>(h.y - 2), 16, 10);
                    back.polygon({h.x - 7.6, h.y, h.x + 7.6, h.y, h.x + 6.5, h.y + 15, h.x - 6.5, h.y + 15});
                }
                break;
            case HairStyle::PONYTAIL:
                // The ponytail is only added in the back view. Front views show just the cap.
                if (bk) {
                    front.capsule(h.x, h.y - 1, h.x + sway * 0.3, h.y + 12, 2.0);
                }
                break;
            case HairStyle::SPIKED:
                for (int i = 0; i < 5; ++i) {
                    const double bx = h.x - 5.5 + i * 2.75;
                    // Spike tips fan outward by (i − 2) × 0.8, from −1.6 to +1.6.
                    front.polygon({bx - 2, h.y - 5, bx + 2, h.y - 5, bx + (i - 2) * 0.8, h.y - 11 + (i == 2 ? -1 : 0)});
                }
                break;
            case HairStyle::CURLY:
                for (int i = 0; i < 9; ++i) {
                    // Nine blobs on an arc from −π to 0, π/8 apart, ring the top of the head.
                    const double a = -M_PI + i * (M_PI / 8);
                    front.ellipse(h.x + std::cos(a) * 7.6, h.y - 1.0 + std::sin(a) * 7.2, 2.3, 2.3);
                }
                front.ellipse(h.x - 7.4, h.y + 3, 2.2, 2.6);
                front.ellipse(h.x + 7.4, h.y + 3, 2.2, 2.6);
                if (bk) {
                    front.ellipse(h.x, h.y + 2, 7.5, 5.5);
                }
                break;
            case HairStyle::NONE:
                break;
        }
        front.subtract(face);
    }
    // back is submitted even when a style added nothing to it.
    c.fp.part(Layer::HAIR, Z_HAIR_BACK, back, darker(hair, 0.9));
    c.fp.part(Layer::HAIR, Z_HAIR, front, hair);
    // Strands: a few darker lines following the fall of the hair.
    for (int y = 0; y < FRAME; ++y) {
        for (int x = 0; x < FRAME; ++x) {
            // Streaks: every third column darkens in runs of three rows, offset per column.
            if (front.has(x, y) && front.has(x, y - 1) && front.has(x - 1, y) && front.has(x + 1, y) &&
                front.has(x, y + 1) && x % 3 == 0 && ((y + x * 2) % 5) < 3) {
                c.fp.dot(Layer::HAIR, Z_HAIR + 0.05, x, y, hair.mid);
            }
        }
    }
}

// ----- extras (preview equipment) -----

void paint_extra(const Ctx& c) {
    const Pose& p = c.p;
    const Pt h = p.head;
    switch (c.look.extra) {
        case ExtraStyle::NONE:
            return;
        case ExtraStyle::IRON_HELM: {
            Shape s = blank();
            if (c.side()) {
                // The side helm is a dome plus a neck guard behind the head. The face rectangle is
                // cut out before the nasal bar is added, so the bar survives the cut.
                s.ellipse(h.x - 0.5, h.y - 2.4, 7.6, 6.4);
                s.rect(static_cast<int>(h.x - 8), static_cast<int>(h.y - 2), 6, 7);
                Shape face = blank();
                face.rect(static_cast<int>(h.x + 1), static_cast<int>(h.y - 2), 10, 12);
                s.subtract(face);
                s.rect(static_cast<int>(h.x + 3), static_cast<int>(h.y - 2), 2, 5);  // nasal
            } else {
                s.ellipse(h.x, h.y - 2.4, 8.0, 6.4);
                s.rect(static_cast<int>(h.x - 8), static_cast<int>(h.y - 2), 16, 7);
                Shape face = blank();
                face.rect(static_cast<int>(h.x - 5), static_cast<int>(h.y - 2), 10, 12);
                // A back view keeps the helm solid, with no face opening or nasal bar.
                if (!c.back()) {
                    s.subtract(face);
                    s.rect(static_cast<int>(h.x - 1), static_cast<int>(h.y - 2), 2, 5);
                }
            }
            c.fp.part(Layer::EXTRA, Z_EXTRA, s, make_ramp(pal::IRON));
            return;
        }
        case ExtraStyle::GOLD_CIRCLET: {
            Shape s = blank();
            if (c.side()) {
                // A two-row band at h.y − 4, with a gem pixel shown except from behind.
                s.rect(static_cast<int>(h.x - 6), static_cast<int>(h.y - 4), 12, 2);
            } else {
                s.rect(static_cast<int>(h.x - 7), static_cast<int>(h.y - 4), 14, 2);
            }
            c.fp.part(Layer::EXTRA, Z_EXTRA, s, make_ramp(pal::GOLD_LIGHT));
            if (!c.back()) {
                c.fp.dot(Layer::EXTRA, Z_EXTRA + 0.1, static_cast<int>(c.side() ? h.x + 4 : h.x), static_cast<int>(h.y - 4),
                         pal::CRIMSON_LIGHT);
            }
            return;
        }
        case ExtraStyle::HOOD: {
            Shape s = blank();
            // A hood dome plus a drape down to h.y + 10. The face opening is an ellipse, cut only
            // when the face is visible.
            s.ellipse(c.side() ? h.x - 1 : h.x, h.y - 1.5, 8.2, 8.0);
            s.polygon({h.x - 8, h.y + 2, h.x + 8, h.y + 2, h.x + 9, h.y + 10, h.x - 9, h.y + 10});
            if (!c.back()) {
                Shape face = blank();
                if (c.side()) {
                    face.ellipse(h.x + 3.5, h.y + 1.5, 4.5, 5.5);
                } else {
                    face.ellipse(h.x, h.y + 1.5, 5.2, 6.0);
                }
                s.subtract(face);
            }
            c.fp.part(Layer::EXTRA, Z_EXTRA, s, make_ramp(rgb(52, 92, 60)));
            return;
        }
        case ExtraStyle::AMULET:
        case ExtraStyle::SCARF: {
            // The amulet is hidden from behind. The scarf is drawn in every view.
            if (c.back() && c.look.extra == ExtraStyle::AMULET) {
                return;
            }
            Shape s = blank();
            const Pt n = p.neck;
            if (c.look.extra == ExtraStyle::SCARF) {
                // The scarf band crosses the neck, and a hanging tail is added only in the front
                // view.
                s.capsule(n.x - (c.side() ? 3.5 : 4.5), n.y + 0.5, n.x + (c.side() ? 3.0 : 4.5), n.y + 0.5, 1.9);
                if (!c.side() && !c.back()) {
                    s.capsule(n.x + 2.5, n.y + 1, n.x + 3.5, n.y + 6, 1.4);
                }
                c.fp.part(Layer::EXTRA, Z_EXTRA, s, make_ramp(rgb(176, 60, 50)));
            } else {
                const double ax = c.side() ? n.x + 3.0 : n.x;
                // t takes the values 0, 0.12, … 0.96, so the chain gets nine dots. The front view
                // sags them in a 3 px sine arc from n.x − 3.5 to n.x + 3.5. The side view slopes
                // them toward the pendant at n.x + 3.
                for (double t = 0; t <= 1.0; t += 0.12) {
                    const double x = c.side() ? n.x + 0.5 + t * 2.5 : n.x - 3.5 + t * 7.0;
                    const double y = c.side() ? n.y + 1 + t * 3.0 : n.y + 1 + std::sin(t * M_PI) * 3.0;
                    c.fp.dot(Layer::EXTRA, Z_EXTRA, static_cast<int>(x), static_cast<int>(y), pal::GOLD_LIGHT);
                }
                s.ellipse(ax, n.y + 5.0, 1.6, 1.8);
                c.fp.part(Layer::EXTRA, Z_EXTRA + 0.1, s, make_ramp(pal::ARCANE_DEEP));
            }
            return;
        }
        case ExtraStyle::SWORD:
        case ExtraStyle::AXE:
        case ExtraStyle::STAFF:
            return;  // drawn by the caller on the extra canvas
    }
}

}  // namespace

// The painters run in a fixed order over one Ctx that refers to this call's painter and arguments.
// The painter is returned by value.
FigurePainter paint_character(const Pose& pose, Facing facing, const Look& look) {
    FigurePainter fp(FRAME, FRAME);
    const Ctx c{fp, pose, facing, look};
    paint_body(c);
    paint_legs(c);
    paint_feet(c);
    paint_torso(c);
    paint_head(c);
    paint_hair(c);
    paint_extra(c);
    return fp;
}

void draw_sword(Canvas& c, double gx, double gy, double angle, double k) {
    const double ca = std::cos(angle);
    const double sa = std::sin(angle);
    // Maps blade-local coordinates to the canvas: along follows angle, across is perpendicular,
    // both are scaled by k, and the origin is the guard point (gx, gy). With angle 0 and k = 2 the
    // tip lands at (gx + 32, gy).
    auto at = [&](double along, double across) {
        return Pt{gx + (along * ca - across * sa) * k, gy + (along * sa + across * ca) * k};
    };
    // The sword is built on its own layer so outline traces only the sword, not what is already on
    // c. draw then composites it.
    Canvas layer(c.width(), c.height());
    // Blade: a long tapering polygon.
    const Pt b0 = at(1.6, -1.1);
    const Pt b1 = at(13.5, -0.9);
    const Pt tip = at(16.0, 0.0);
    const Pt b2 = at(13.5, 0.9);
    const Pt b3 = at(1.6, 1.1);
    layer.fill_polygon({b0.x, b0.y, b1.x, b1.y, tip.x, tip.y, b2.x, b2.y, b3.x, b3.y}, pal::IRON_LIGHT);
    // Fuller and edge highlight.
    const Pt f0 = at(2.0, 0);
    const Pt f1 = at(12.5, 0);
    // The lower bound keeps the fuller line visible when k is small.
    layer.fill_capsule(f0.x, f0.y, f1.x, f1.y, std::max(0.5, 0.3 * k), pal::IRON);
    const Pt e0 = at(2.0, -0.8);
    const Pt e1 = at(14.0, -0.5);
    layer.fill_capsule(e0.x, e0.y, e1.x, e1.y, std::max(0.45, 0.25 * k), pal::STEEL_SHINE);
    // Crossguard.
    const Pt g0 = at(1.0, -3.0);
    const Pt g1 = at(1.0, 3.0);
    // Two capsules with the same ends: a thinner, lighter one over a wider one gives a highlighted
    // guard.
    layer.fill_capsule(g0.x, g0.y, g1.x, g1.y, 0.9 * k, pal::GOLD);
    layer.fill_capsule(g0.x, g0.y, g1.x, g1.y, 0.4 * k, pal::GOLD_LIGHT);
    // Grip and pommel.
    const Pt h0 = at(0.5, 0);
    const Pt h1 = at(-3.0, 0);
    layer.fill_capsule(h0.x, h0.y, h1.x, h1.y, 0.9 * k, pal::LEATHER);
    const Pt pm = at(-3.6, 0);
    layer.fill_circle(pm.x, pm.y, 1.3 * k, pal::GOLD);
    layer.fill_circle(pm.x - 0.3 * k, pm.y - 0.3 * k, 0.6 * k, pal::GOLD_SHINE);
    // The outline must come after every piece, so the whole silhouette is traced once.
    layer.outline(shade(pal::IRON_DARK, 0.6));
    c.draw(layer, 0, 0);
}

void draw_swing_trail(Canvas& c, double cx, double cy, double a0, double a1, double r0, double r1) {
    const int steps = 48;
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        // 49 angle samples from a0 to a1. Radii run from r0 to r1 in 0.5 px steps.
        const double a = a0 + (a1 - a0) * t;
        for (double r = r0; r <= r1; r += 0.5) {
            // The max guard avoids dividing by zero when r0 == r1.
            const double fr = (r - r0) / std::max(0.001, r1 - r0);
            // Alpha grows with t², so the trail fades toward a0 and the outer radii are brighter.
            // Example: t = 1, fr = 1 gives 170; t = 0.5, fr = 0 gives 14.
            const int alpha = static_cast<int>(t * t * (0.35 + 0.65 * fr) * 170);
            c.blend(static_cast<int>(cx + std::cos(a) * r), static_cast<int>(cy + std::sin(a) * r),
                    with_alpha(rgb(226, 240, 255), alpha));
        }
    }
}

}  // namespace vd::gen
