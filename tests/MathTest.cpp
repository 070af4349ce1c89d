/*
 * Checks the vector, quaternion, scalar, colour and matrix functions against values worked out by
 * hand and against each other. Its main job is to pin down the conventions the rest of the program
 * leans on: left-handed axes with +Z forward, angles in degrees, roll applied before pitch before
 * yaw, and column-major matrices. Most tests walk a table of cases and compare through small
 * helpers that allow for float rounding. Exact equality is asked for where a function must return
 * its target, zero or identity itself. The edge cases matter as much as the ordinary ones: zero
 * vectors, opposite directions, gimbal lock and singular matrices.
 */
#include "platform/core/Math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Text form of a vector for failure messages and traces, so that a failing row of a table can be
// recognised by its values.
std::string Str(Vec3 v) {
    std::ostringstream s;
    s << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return s.str();
}

std::string Str(Quat q) {
    std::ostringstream s;
    s << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
    return s.str();
}

::testing::AssertionResult VecNear(Vec3 actual, Vec3 expected, float tol = 1e-5f) {
    // The tolerance applies to each component, not to the distance between the vectors. A NaN
    // fails every comparison, so it can never pass as near.
    if (std::fabs(actual.x - expected.x) <= tol && std::fabs(actual.y - expected.y) <= tol &&
        std::fabs(actual.z - expected.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << Str(actual) << ", expected " << Str(expected);
}

// Two quaternions are the same rotation when they move all three axes to the same place; this does not
// lean on Quat::Angle, which is itself under test.
::testing::AssertionResult SameRotation(Quat a, Quat b, float tol = 1e-4f) {
    // Comparing moved axes also makes a quaternion and its negative count as equal, which they are
    // as rotations though their components differ.
    for (Vec3 axis : {Vec3::Right(), Vec3::Up(), Vec3::Forward()}) {
        if (!VecNear(a * axis, b * axis, tol))
            return ::testing::AssertionFailure()
                   << Str(a) << " and " << Str(b) << " differ on axis " << Str(axis) << ": " << Str(a * axis)
                   << " vs " << Str(b * axis);
    }
    return ::testing::AssertionSuccess();
}

float QuatLength(Quat q) {
    // The dot product of a quaternion with itself is its squared length; a rotation should give 1.
    return std::sqrt(Quat::Dot(q, q));
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Vectors

TEST(Vec3Test, CrossFollowsTheLeftHandedAxes) {
    // Right, up and forward run in a cycle: the product of two neighbours gives the third.
    // Swapping the operands flips the sign, which is what the last line shows with Back.
    EXPECT_EQ(Vec3::Cross(Vec3::Right(), Vec3::Up()), Vec3::Forward());
    EXPECT_EQ(Vec3::Cross(Vec3::Up(), Vec3::Forward()), Vec3::Right());
    EXPECT_EQ(Vec3::Cross(Vec3::Forward(), Vec3::Right()), Vec3::Up());
    EXPECT_EQ(Vec3::Cross(Vec3::Up(), Vec3::Right()), Vec3::Back());
}

TEST(Vec3Test, IndexingReadsAndWritesComponents) {
    Vec3 v{1, 2, 3};
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v[1], 2.0f);
    EXPECT_EQ(v[2], 3.0f);
    v[1] = 7.0f;
    EXPECT_EQ(v, Vec3(1, 7, 3));
    // A const copy goes through the read-only form of the index operator.
    const Vec3 c = v;
    EXPECT_EQ(c[2], 3.0f);
}

TEST(Vec3Test, NormalizedIsUnitOrZeroForTinyVectors) {
    // A 3-4-5 triangle: dividing by the length 5 gives 0.6 and 0.8.
    EXPECT_TRUE(VecNear(Vec3(3, 0, 4).Normalized(), Vec3(0.6f, 0, 0.8f)));
    EXPECT_NEAR(Vec3(1e-3f, -2e-3f, 5e-4f).Normalized().Magnitude(), 1.0f, 1e-6f);
    // At a length of 5e-6 a vector counts as having no direction and gives zero, while the one
    // above, about 2.3e-3 long, is still normalised. Callers can therefore test the result against
    // zero and need not fear a division by almost nothing.
    EXPECT_EQ(Vec3(5e-6f, 0, 0).Normalized(), Vec3::Zero());
    EXPECT_EQ(Vec3::Zero().Normalized(), Vec3::Zero());
    EXPECT_EQ(Vec2(3e-6f, 0).Normalized(), Vec2::Zero());
    EXPECT_NEAR(Vec2(3, 4).Normalized().x, 0.6f, 1e-6f);
}

TEST(Vec3Test, Angle) {
    struct Case {
        Vec3 from, to;
        float degrees, tol;
    };
    // The small offset of 1e-4 is an angle of 1e-4 radians, or 0.0057296 degrees. Its cosine
    // differs from 1 by only 5e-9, which a float cannot hold, so an angle taken from the cosine
    // alone would come back as 0. The last two rows make the angle 0 when either vector is too
    // short to have a direction.
    const Case cases[] = {
        {Vec3::Forward(), Vec3::Forward(), 0, 1e-6f},
        {Vec3::Forward(), Vec3::Right(), 90, 1e-4f},
        {Vec3::Forward(), Vec3::Back(), 180, 1e-4f},
        {Vec3(1, 0, 0), Vec3(5, 5, 0), 45, 1e-4f},
        {Vec3(2, 0, 0), Vec3(-1, 1e-4f, 0), 180 - 0.0057296f, 1e-4f},  // nearly opposite
        {Vec3(1, 0, 0), Vec3(1, 1e-4f, 0), 0.0057296f, 1e-6f},         // tiny angles stay accurate
        {Vec3::Zero(), Vec3::Up(), 0, 0},
        {Vec3::Up(), Vec3(0, 1e-6f, 0), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Str(c.from) + " -> " + Str(c.to));
        EXPECT_NEAR(Vec3::Angle(c.from, c.to), c.degrees, c.tol);
    }
}

TEST(Vec3Test, SignedAngleAgreesWithAngleAxis) {
    // A positive yaw turns Forward towards Right, so that turn is positive about Up.
    EXPECT_NEAR(Vec3::SignedAngle(Vec3::Forward(), Vec3::Right(), Vec3::Up()), 90.0f, 1e-4f);
    // Swapping the two vectors changes only the sign.
    EXPECT_NEAR(Vec3::SignedAngle(Vec3::Right(), Vec3::Forward(), Vec3::Up()), -90.0f, 1e-4f);
    for (float deg : {-150.0f, -30.0f, 20.0f, 170.0f}) {
        const Vec3 axis = Vec3(0.3f, 1, -0.2f).Normalized();
        // The starting vector is first laid in the plane across the axis. Only there does turning
        // about the axis by some degrees open an angle of exactly that size; a part along the axis
        // would make it smaller.
        const Vec3 from = Vec3::ProjectOnPlane(Vec3(1, 0.5f, 0.2f), axis);
        const Vec3 to = Quat::AngleAxis(deg, axis) * from;
        EXPECT_NEAR(Vec3::SignedAngle(from, to, axis), deg, 1e-3f) << deg;
    }
}

TEST(Vec3Test, MoveTowardsStepsWithoutOvershoot) {
    const Vec3 a{0, 0, 0}, b{3, 4, 0};
    // The target is 5 away, so a step of 1 covers a fifth of (3, 4, 0).
    const Vec3 step = Vec3::MoveTowards(a, b, 1.0f);
    EXPECT_TRUE(VecNear(step, Vec3(0.6f, 0.8f, 0)));
    EXPECT_EQ(Vec3::MoveTowards(a, b, 5.0f), b);   // exactly in reach
    EXPECT_EQ(Vec3::MoveTowards(a, b, 50.0f), b);  // far more than needed
    EXPECT_EQ(Vec3::MoveTowards(b, b, 1.0f), b);

    // Repeated small steps land exactly on the target and stay there.
    Vec3 p = a;
    // Five units at 0.3 a step take 17 steps, so the remaining 13 check that the point rests on
    // the target and does not jitter round it.
    for (int i = 0; i < 30; ++i) {
        const float before = Vec3::Distance(p, b);
        p = Vec3::MoveTowards(p, b, 0.3f);
        EXPECT_LE(Vec3::Distance(p, b), before);
    }
    // Exact equality: the last step must return the target itself and not a sum that only comes
    // close.
    EXPECT_EQ(p, b);
}

TEST(Vec3Test, LerpClampsAndLerpUnclampedExtrapolates) {
    const Vec3 a{0, 0, 0}, b{2, -4, 6};
    EXPECT_EQ(Vec3::Lerp(a, b, -1.0f), a);
    EXPECT_EQ(Vec3::Lerp(a, b, 2.0f), b);
    // A quarter of (2, -4, 6). The unclamped calls below scale the same vector by 1.5 and by -0.5.
    EXPECT_TRUE(VecNear(Vec3::Lerp(a, b, 0.25f), Vec3(0.5f, -1, 1.5f)));
    EXPECT_TRUE(VecNear(Vec3::LerpUnclamped(a, b, 1.5f), Vec3(3, -6, 9)));
    EXPECT_TRUE(VecNear(Vec3::LerpUnclamped(a, b, -0.5f), Vec3(-1, 2, -3)));
}

TEST(Vec3Test, ProjectScaleClampMinMax) {
    // The normal has length 5, so the projection must allow for its length: the dot product 10
    // over the squared length 25, times 5, takes exactly the 2 out of y.
    EXPECT_TRUE(VecNear(Vec3::ProjectOnPlane(Vec3(1, 2, 3), Vec3(0, 5, 0)), Vec3(1, 0, 3)));
    const Vec3 n = Vec3(1, 1, 0);
    EXPECT_NEAR(Vec3::Dot(Vec3::ProjectOnPlane(Vec3(3, -1, 2), n), n), 0.0f, 1e-5f);
    // A zero normal describes no plane, and the vector comes back unchanged instead of turning
    // into NaN.
    EXPECT_EQ(Vec3::ProjectOnPlane(Vec3(1, 2, 3), Vec3::Zero()), Vec3(1, 2, 3));

    EXPECT_EQ(Vec3::Scale(Vec3(1, 2, 3), Vec3(-1, 0.5f, 2)), Vec3(-1, 1, 6));

    // A length of 50 is cut to 5 with its direction kept; the vector of length 5 below is under
    // its limit and stays exactly as it was.
    EXPECT_TRUE(VecNear(Vec3::ClampMagnitude(Vec3(0, 30, 40), 5.0f), Vec3(0, 3, 4)));
    EXPECT_EQ(Vec3::ClampMagnitude(Vec3(0, 3, 4), 10.0f), Vec3(0, 3, 4));

    EXPECT_EQ(Vec3::Min(Vec3(1, -2, 3), Vec3(0, 5, 3)), Vec3(0, -2, 3));
    EXPECT_EQ(Vec3::Max(Vec3(1, -2, 3), Vec3(0, 5, 3)), Vec3(1, 5, 3));
}

TEST(Vec3Test, Operators) {
    Vec3 v{1, 2, 3};
    EXPECT_EQ(v + Vec3(1, 1, 1), Vec3(2, 3, 4));
    EXPECT_EQ(v - Vec3(1, 1, 1), Vec3(0, 1, 2));
    EXPECT_EQ(2.0f * v, v * 2.0f);
    EXPECT_EQ(v / 2.0f, Vec3(0.5f, 1, 1.5f));
    EXPECT_EQ(-v, Vec3(-1, -2, -3));
    // In steps: (2, 2, 3), then (2, 1, 3), doubled to (4, 2, 6) and divided by 4.
    v += Vec3(1, 0, 0);
    v -= Vec3(0, 1, 0);
    v *= 2.0f;
    v /= 4.0f;
    EXPECT_EQ(v, Vec3(1, 0.5f, 1.5f));
    // The two z values are neighbouring floats, so comparison is exact and has no tolerance built
    // in.
    EXPECT_NE(v, Vec3(1, 0.5f, 1.5000001f));

    Vec2 u{1, 2};
    u += Vec2(1, 1);
    u *= 2.0f;
    EXPECT_EQ(u, Vec2(4, 6));
    EXPECT_EQ(3.0f * Vec2(1, -1), Vec2(3, -3));
    EXPECT_FLOAT_EQ(Vec2::Distance(Vec2(1, 1), Vec2(4, 5)), 5.0f);
    EXPECT_FLOAT_EQ(Vec2::Dot(Vec2(1, 2), Vec2(3, -1)), 1.0f);
}

// ---------------------------------------------------------------------------------------------------
// Rotation conventions

TEST(QuatTest, SingleAxisTurnsGoTheAgreedWay) {
    struct Case {
        const char* what;
        Vec3 euler;
        Vec3 in, out;
    };
    // Each case turns about a single axis, so the order of the three factors in the product below
    // does not matter here; the next test deals with order. For the 30 degree turns the components
    // are sin 30 = 0.5 and cos 30 = 0.866.
    const Case cases[] = {
        {"yaw right", {0, 90, 0}, Vec3::Forward(), Vec3::Right()},
        {"yaw right moves right to back", {0, 90, 0}, Vec3::Right(), Vec3::Back()},
        {"yaw left", {0, -90, 0}, Vec3::Forward(), Vec3::Left()},
        {"pitch looks down", {90, 0, 0}, Vec3::Forward(), Vec3::Down()},
        {"pitch tips up forward", {90, 0, 0}, Vec3::Up(), Vec3::Forward()},
        {"negative pitch looks up", {-90, 0, 0}, Vec3::Forward(), Vec3::Up()},
        {"roll tips up to the left", {0, 0, 90}, Vec3::Up(), Vec3::Left()},
        {"roll lifts right", {0, 0, 90}, Vec3::Right(), Vec3::Up()},
        {"small yaw", {0, 30, 0}, Vec3::Forward(), {0.5f, 0, 0.8660254f}},
        {"small pitch", {30, 0, 0}, Vec3::Forward(), {0, -0.5f, 0.8660254f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(VecNear(Quat::Euler(c.euler) * c.in, c.out));
        // The same turn built about the axis directly.
        const Quat viaAxis = Quat::AngleAxis(c.euler.x, Vec3::Right()) *
                             Quat::AngleAxis(c.euler.y, Vec3::Up()) *
                             Quat::AngleAxis(c.euler.z, Vec3::Forward());
        EXPECT_TRUE(VecNear(viaAxis * c.in, c.out));
    }
}

TEST(QuatTest, EulerAppliesRollThenPitchThenYaw) {
    // Pitch 30 first (down), then yaw 90 to the right. Yaw-then-pitch would leave Forward at +X.
    EXPECT_TRUE(VecNear(Quat::Euler(30, 90, 0) * Vec3::Forward(), Vec3(0.8660254f, -0.5f, 0)));
    // Roll 90 moves Up to Left, and pitch leaves Left alone. Pitch-then-roll would give Forward.
    EXPECT_TRUE(VecNear(Quat::Euler(90, 0, 90) * Vec3::Up(), Vec3::Left()));

    // Arbitrary mixed angles, where any other order of the three turns would end in a different
    // rotation.
    for (Vec3 e : {Vec3(10, 20, 30), Vec3(-50, 170, -80), Vec3(80, -135, 45)}) {
        SCOPED_TRACE(Str(e));
        // The rightmost factor acts first, so roll stands last in the product and yaw first.
        const Quat composed = Quat::AngleAxis(e.y, Vec3::Up()) * Quat::AngleAxis(e.x, Vec3::Right()) *
                              Quat::AngleAxis(e.z, Vec3::Forward());
        EXPECT_TRUE(SameRotation(Quat::Euler(e.x, e.y, e.z), composed));
        EXPECT_TRUE(SameRotation(Quat::Euler(e), composed));
    }
}

TEST(QuatTest, ProductAppliesTheRightHandSideFirst) {
    const Quat yaw = Quat::Euler(0, 90, 0);
    const Quat pitch = Quat::Euler(90, 0, 0);
    EXPECT_TRUE(VecNear((yaw * pitch) * Vec3::Forward(), Vec3::Down()));   // pitch down, then yaw: still down
    EXPECT_TRUE(VecNear((pitch * yaw) * Vec3::Forward(), Vec3::Right()));  // yaw right, then pitch about X

    // Turning by a product must equal turning by its right factor and then by its left one. The
    // looser tolerance leaves room for rounding along the two paths.
    const Quat a = Quat::Euler(12, -70, 33), b = Quat::Euler(-40, 15, 100);
    for (Vec3 v : {Vec3(1, 2, 3), Vec3(-0.5f, 0, 4)})
        EXPECT_TRUE(VecNear((a * b) * v, a * (b * v), 1e-4f));
    // Turning and then turning back must cancel, both as a product and when applied to a point.
    EXPECT_TRUE(SameRotation(a * a.Inverse(), Quat::Identity()));
    EXPECT_TRUE(VecNear(a.Inverse() * (a * Vec3(1, 2, 3)), Vec3(1, 2, 3), 1e-4f));
}

TEST(QuatTest, AxesAreTheRotatedUnitVectors) {
    const Quat q = Quat::Euler(20, 60, -15);
    EXPECT_TRUE(VecNear(q.Forward(), q * Vec3::Forward()));
    EXPECT_TRUE(VecNear(q.Right(), q * Vec3::Right()));
    EXPECT_TRUE(VecNear(q.Up(), q * Vec3::Up()));
    // The rotated axes keep the left-handed cycle, so the rotation does not mirror anything.
    EXPECT_TRUE(VecNear(Vec3::Cross(q.Right(), q.Up()), q.Forward()));
}

TEST(QuatTest, AngleAxisIgnoresAxisLengthAndZeroAxisIsIdentity) {
    // An axis of length 7 gives the same turn as a unit one, so callers need not normalise it.
    EXPECT_TRUE(SameRotation(Quat::AngleAxis(40, Vec3(0, 7, 0)), Quat::Euler(0, 40, 0)));
    // Without a direction there is nothing to turn about, and the result is exactly the identity
    // whatever the angle.
    EXPECT_EQ(Quat::AngleAxis(40, Vec3::Zero()), Quat::Identity());
    EXPECT_NEAR(QuatLength(Quat::AngleAxis(123, Vec3(1, 2, 3))), 1.0f, 1e-6f);
}

// ---------------------------------------------------------------------------------------------------
// Euler angles back out of a rotation

TEST(QuatTest, EulerAnglesRoundTripsOverAGrid) {
    // Pitch stops at 89 on either side: at 90 yaw and roll turn about the same axis and cannot be
    // told apart. The angles in the second list go beyond a full turn to check the wrapping.
    const float pitches[] = {-89, -60, -45, -10, 0, 10, 45, 60, 89};
    const float others[] = {-270, -180, -135, -30, -0.5f, 0, 0.5f, 30, 90, 179, 180, 270, 360, 400};
    for (float p : pitches) {
        for (float y : others) {
            for (float r : others) {
                const Vec3 e = Quat::Euler(p, y, r).EulerAngles();
                SCOPED_TRACE(Str(Vec3(p, y, r)) + " -> " + Str(e));
                for (int i = 0; i < 3; ++i) {
                    // Each angle comes back in the half-open range from 0 to 360: 360 returns as 0
                    // and 400 as 40.
                    EXPECT_GE(e[i], 0.0f);
                    EXPECT_LT(e[i], 360.0f);
                }
                // Same angles modulo 360 (tolerance grows near pitch ±90 where yaw and roll blur).
                EXPECT_NEAR(Mathf::DeltaAngle(e.x, p), 0.0f, 1e-3f);
                // DeltaAngle compares round the circle, so 359.99 against 0 counts as a difference
                // of 0.01.
                EXPECT_NEAR(Mathf::DeltaAngle(e.y, y), 0.0f, 2e-2f);
                EXPECT_NEAR(Mathf::DeltaAngle(e.z, r), 0.0f, 2e-2f);
            }
        }
    }
}

TEST(QuatTest, EulerAnglesOfAnyRotationRebuildsIt) {
    // Pitch outside [-90, 90] and gimbal lock cannot come back as the same numbers, but the rotation must.
    const float pitches[] = {-270, -135, -90, -89.999f, 90, 90.001f, 120, 180, 200, 270};
    // Only the rotation is compared here. A pitch of 120, for example, comes back as 60 with yaw
    // and roll each turned by 180, which is the same orientation written differently.
    const float others[] = {-150, 0, 30, 90, 200};
    for (float p : pitches) {
        for (float y : others) {
            for (float r : others) {
                const Quat q = Quat::Euler(p, y, r);
                const Vec3 e = q.EulerAngles();
                SCOPED_TRACE(Str(Vec3(p, y, r)) + " -> " + Str(e));
                // Near a pitch of 90 rounding can push a sine just past 1, and its arcsine would
                // then be NaN.
                ASSERT_FALSE(std::isnan(e.x) || std::isnan(e.y) || std::isnan(e.z));
                // These two ranges are -90 to 90 once wrapped into 0 to 360, so the returned pitch
                // never tips over the vertical.
                EXPECT_TRUE(e.x <= 90.0f || e.x >= 270.0f);
                EXPECT_TRUE(SameRotation(Quat::Euler(e), q, 1e-3f));
            }
        }
    }
}

// At a pitch of 90 or -90 only one combination of yaw and roll matters. The convention is to
// report all of it as yaw and leave roll at zero.
TEST(QuatTest, EulerAnglesAtGimbalLockPutsTheTurnInYaw) {
    struct Case {
        Vec3 euler;
        float pitch, yaw;
    };
    // Looking straight down, yaw and roll turn about the same world axis in opposite senses; looking
    // straight up, in the same sense.
    const Case cases[] = {
        {{90, 30, 0}, 90, 30},    {{90, 30, 20}, 90, 10}, {{90, 0, -40}, 90, 40},
        {{-90, 30, 20}, 270, 50}, {{-90, 0, 0}, 270, 0},  {{-90, -100, 10}, 270, 270},
    };
    // Looking down the two subtract: yaw 30 and roll 20 give 10. Looking up they add: the same
    // pair gives 50, and -100 with 10 gives -90, which wraps to 270.
    for (const Case& c : cases) {
        const Vec3 e = Quat::Euler(c.euler).EulerAngles();
        SCOPED_TRACE(Str(c.euler) + " -> " + Str(e));
        EXPECT_NEAR(e.x, c.pitch, 1e-2f);
        EXPECT_NEAR(Mathf::DeltaAngle(e.y, c.yaw), 0.0f, 1e-2f);
        // Exact zero: roll is set here, not calculated.
        EXPECT_EQ(e.z, 0.0f);
    }
}

TEST(QuatTest, EulerAnglesOfNegativePitchWrapsIntoRange) {
    // There are no negative angles in the result: -30 is reported as 330.
    EXPECT_NEAR(Quat::Euler(-30, 0, 0).EulerAngles().x, 330.0f, 1e-3f);
    const Vec3 id = Quat::Identity().EulerAngles();
    EXPECT_EQ(id, Vec3::Zero());
}

// ---------------------------------------------------------------------------------------------------
// Building rotations from directions

TEST(QuatTest, LookRotationPointsForwardWithUpAsCloseAsPossible) {
    struct Case {
        Vec3 forward, up;
    };
    const Case cases[] = {
        {{0, 0, 1}, {0, 1, 0}},         {{1, 0, 0}, {0, 1, 0}}, {{0, 0, -3}, {0, 1, 0}},
        {{1, -1, 2}, {0, 1, 0}},        {{0, 0, 1}, {0, 1, 1}}, {{-2, 5, 1}, {1, 0, 0}},
        {{0.3f, 0.1f, -1}, {0, -1, 0}},
    };
    // Forward is met exactly and up only as far as it can be. The cases include forwards that are
    // not unit length, an up that leans towards forward and an up that points downwards.
    for (const Case& c : cases) {
        SCOPED_TRACE(Str(c.forward) + " up " + Str(c.up));
        const Quat q = Quat::LookRotation(c.forward, c.up);
        // An input that is not normalised must not leak its length into the quaternion.
        EXPECT_NEAR(QuatLength(q), 1.0f, 1e-5f);
        EXPECT_TRUE(VecNear(q.Forward(), c.forward.Normalized()));
        // Up is the part of the requested up that is perpendicular to forward.
        const Vec3 expectedUp = Vec3::ProjectOnPlane(c.up, c.forward).Normalized();
        EXPECT_TRUE(VecNear(q.Up(), expectedUp));
    }
    // With no up given, the result matches a plain yaw or pitch. The direction (0, -1, 1) drops as
    // much as it advances, which is a pitch of 45 degrees down.
    EXPECT_TRUE(SameRotation(Quat::LookRotation(Vec3::Right()), Quat::Euler(0, 90, 0)));
    EXPECT_TRUE(SameRotation(Quat::LookRotation(Vec3(0, -1, 1)), Quat::Euler(45, 0, 0)));
    EXPECT_TRUE(SameRotation(Quat::LookRotation(Vec3::Back()), Quat::Euler(0, 180, 0)));
}

TEST(QuatTest, LookRotationHandlesDegenerateInputs) {
    // A forward of zero or near zero length has no direction to face, so the result is exactly the
    // identity.
    EXPECT_EQ(Quat::LookRotation(Vec3::Zero()), Quat::Identity());
    EXPECT_EQ(Quat::LookRotation(Vec3(0, 1e-7f, 0)), Quat::Identity());

    // Straight down or up along the default up: same as pitching, right stays +X.
    EXPECT_TRUE(SameRotation(Quat::LookRotation(Vec3::Down()), Quat::Euler(90, 0, 0)));
    EXPECT_TRUE(SameRotation(Quat::LookRotation(Vec3(0, 4, 0)), Quat::Euler(-90, 0, 0)));

    // Forward parallel to a custom up, or a zero up: a valid rotation that still faces forward.
    for (Vec3 up : {Vec3(1, 0, 0), Vec3(-3, 0, 0), Vec3::Zero()}) {
        SCOPED_TRACE(Str(up));
        // Forward is +X each time. When up lies along it, or is zero, it says nothing about the
        // roll, and the world's up takes its place, as the check on q.Up() shows.
        const Quat q = Quat::LookRotation(Vec3(2, 0, 0), up);
        EXPECT_TRUE(VecNear(q.Forward(), Vec3::Right()));
        EXPECT_TRUE(VecNear(q.Up(), Vec3::Up()));
        EXPECT_NEAR(QuatLength(q), 1.0f, 1e-5f);
    }
}

TEST(QuatTest, FromToRotation) {
    // The pairs cover an ordinary turn, two vectors of the same direction but different length,
    // and three that point opposite ways. For opposite vectors many axes serve equally well, so
    // the test asks where the vector ends up and how far it turned, not which axis was used.
    const Vec3 pairs[][2] = {
        {{0, 0, 1}, {1, 0, 0}},  {{1, 2, 3}, {-2, 0.5f, 1}}, {{0, 0, 2}, {0, 0, 5}},
        {{1, 0, 0}, {-1, 0, 0}}, {{0, 3, 0}, {0, -1, 0}},    {{1, 1, 0}, {-2, -2, 0}},
    };
    for (const auto& p : pairs) {
        SCOPED_TRACE(Str(p[0]) + " -> " + Str(p[1]));
        const Quat q = Quat::FromToRotation(p[0], p[1]);
        EXPECT_NEAR(QuatLength(q), 1.0f, 1e-5f);
        // Lengths are taken out on both sides, since a rotation cannot turn a vector of length 2
        // into one of length 5.
        EXPECT_TRUE(VecNear(q * p[0].Normalized(), p[1].Normalized()));
        // The shortest turn: no more than the angle between them.
        EXPECT_NEAR(Quat::Angle(Quat::Identity(), q), Vec3::Angle(p[0], p[1]), 1e-2f);
    }
    // A zero vector gives no direction to turn from, and the answer is no turn at all.
    EXPECT_EQ(Quat::FromToRotation(Vec3::Zero(), Vec3::Up()), Quat::Identity());
}

// ---------------------------------------------------------------------------------------------------
// Comparing and blending rotations

TEST(QuatTest, AngleBetweenRotations) {
    struct Case {
        float degrees;
        Vec3 axis;
        float expected;
    };
    // The angle has no sign and never exceeds 180: -45 reads as 45, and a turn of 200 as the 160
    // the other way round. The 0.01 case is a trap for an arccosine in floats, which would see a
    // cosine of 1 and answer 0, more than the tolerance allows.
    const Case cases[] = {
        {0, {0, 1, 0}, 0},     {10, {0, 1, 0}, 10},   {90, {1, 2, 3}, 90},       {-45, {1, 0, 0}, 45},
        {179, {0, 0, 1}, 179}, {200, {0, 1, 0}, 160}, {0.01f, {0, 1, 0}, 0.01f},
    };
    const Quat base = Quat::Euler(10, 20, 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        const Quat turn = Quat::AngleAxis(c.degrees, c.axis);
        EXPECT_NEAR(Quat::Angle(Quat::Identity(), turn), c.expected, 1e-3f);
        // The angle depends only on the turn between the two rotations, so starting from a tilted
        // base must give the same number.
        EXPECT_NEAR(Quat::Angle(base, base * turn), c.expected, 2e-2f);
    }
    const Quat q = Quat::Euler(30, 40, 50);
    // Negating all four components leaves the rotation as it is, so the angle must be 0 and not
    // 360.
    EXPECT_NEAR(Quat::Angle(q, Quat{-q.x, -q.y, -q.z, -q.w}), 0.0f, 1e-3f);  // same rotation
}

TEST(QuatTest, SlerpClampsAndFollowsTheShortestArc) {
    const Quat a = Quat::Euler(0, 0, 0);
    const Quat b = Quat::Euler(0, 80, 0);
    EXPECT_TRUE(SameRotation(Quat::Slerp(a, b, -0.5f), a));
    EXPECT_TRUE(SameRotation(Quat::Slerp(a, b, 1.5f), b));
    // Fractions of an 80 degree yaw: a quarter is 20. The unclamped calls reach 120 and -40, and
    // the clamped ones above stop at the ends.
    EXPECT_TRUE(SameRotation(Quat::Slerp(a, b, 0.25f), Quat::Euler(0, 20, 0)));
    EXPECT_TRUE(SameRotation(Quat::SlerpUnclamped(a, b, 1.5f), Quat::Euler(0, 120, 0)));
    EXPECT_TRUE(SameRotation(Quat::SlerpUnclamped(a, b, -0.5f), Quat::Euler(0, -40, 0)));

    // -b is the same rotation as b: the path must not change.
    const Quat negB{-b.x, -b.y, -b.z, -b.w};
    for (float t : {0.1f, 0.5f, 0.9f}) {
        SCOPED_TRACE(t);
        // The blend has to choose the sign of its target first; going straight to the negated
        // quaternion would take the long way round.
        EXPECT_TRUE(SameRotation(Quat::Slerp(a, negB, t), Quat::Slerp(a, b, t)));
        EXPECT_TRUE(SameRotation(Quat::Lerp(a, negB, t), Quat::Lerp(a, b, t)));
        EXPECT_NEAR(QuatLength(Quat::Slerp(a, negB, t)), 1.0f, 1e-5f);
    }

    // A 270 degree yaw is reached by turning 90 degrees left.
    EXPECT_TRUE(SameRotation(Quat::Slerp(a, Quat::Euler(0, 270, 0), 0.5f), Quat::Euler(0, -45, 0)));

    // Nearly equal rotations still give a unit result between them.
    const Quat c = Quat::Euler(0, 0.01f, 0);
    // Between such close rotations the usual division by a sine nears zero over zero. The
    // tolerance is tight because half of 0.01 degrees moves an axis by less than 1e-4, so the
    // default would accept the starting rotation as well.
    EXPECT_TRUE(SameRotation(Quat::Slerp(a, c, 0.5f), Quat::Euler(0, 0.005f, 0), 1e-6f));
}

TEST(QuatTest, SlerpMovesAtConstantAngularSpeed) {
    const Quat a = Quat::Euler(10, -30, 5), b = Quat::Euler(-60, 120, 40);
    // The whole angle is measured first, so each fraction can be checked as a share of it from
    // both ends: at 0.3 it is 30 percent from the start and 70 from the end.
    const float total = Quat::Angle(a, b);
    for (float t : {0.1f, 0.3f, 0.5f, 0.8f}) {
        const Quat s = Quat::Slerp(a, b, t);
        EXPECT_NEAR(Quat::Angle(a, s), total * t, 1e-2f) << t;
        EXPECT_NEAR(Quat::Angle(s, b), total * (1 - t), 1e-2f) << t;
    }
}

TEST(QuatTest, LerpClampsAndNormalises) {
    const Quat a = Quat::Euler(0, 0, 0), b = Quat::Euler(0, 90, 0);
    EXPECT_TRUE(SameRotation(Quat::Lerp(a, b, -1.0f), a));
    EXPECT_TRUE(SameRotation(Quat::Lerp(a, b, 2.0f), b));
    // Blending components matches the true arc at the middle by symmetry. At other fractions it
    // drifts from it, so for 0.3 the test asks only for unit length.
    EXPECT_TRUE(SameRotation(Quat::Lerp(a, b, 0.5f), Quat::Euler(0, 45, 0)));  // symmetric midpoint
    EXPECT_NEAR(QuatLength(Quat::Lerp(a, b, 0.3f)), 1.0f, 1e-5f);
}

TEST(QuatTest, RotateTowardsStepsAConstantAngleAndLandsExactly) {
    const Quat from = Quat::Euler(5, 10, 0), to = Quat::Euler(-40, 150, 30);
    const float total = Quat::Angle(from, to);
    Quat q = from;
    int steps = 0;
    // The exact comparison ends the loop only if the last step returns the target itself. The
    // limit of 100 keeps a failure from running for ever.
    while (q != to && steps < 100) {
        const Quat next = Quat::RotateTowards(q, to, 7.0f);
        const float remaining = Quat::Angle(q, to);
        // Full steps turn 7 degrees, and the last one only what is left.
        EXPECT_NEAR(Quat::Angle(q, next), std::fmin(7.0f, remaining), 2e-2f);
        EXPECT_LT(Quat::Angle(next, to), remaining + 1e-3f);  // never past the target
        q = next;
        ++steps;
    }
    EXPECT_EQ(q, to);
    // The number of steps is the angle divided by 7, rounded up: 20 degrees would take three steps
    // of 7, 7 and 6.
    EXPECT_EQ(steps, static_cast<int>(std::ceil(total / 7.0f)));

    EXPECT_EQ(Quat::RotateTowards(from, to, 1000.0f), to);
    // A step of zero stays where it is.
    EXPECT_TRUE(SameRotation(Quat::RotateTowards(from, to, 0.0f), from));
}

// ---------------------------------------------------------------------------------------------------
// Scalars

TEST(MathfTest, MoveTowards) {
    struct Case {
        float current, target, maxDelta, expected;
    };
    // The case from 9 to 10 by 3 stops at the target and does not run on to 12. A negative step
    // moves away from the target, here from 0 to -2 with the target at 10.
    const Case cases[] = {
        {0, 10, 3, 3},   {0, -10, 3, -3},       {9, 10, 3, 10},
        {10, 10, 3, 10}, {5, 5.5f, 0.5f, 5.5f}, {0, 10, -2, -2},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Mathf::MoveTowards(c.current, c.target, c.maxDelta), c.expected)
            << c.current << " -> " << c.target << " by " << c.maxDelta;
}

TEST(MathfTest, SmoothStep) {
    struct Case {
        float from, to, t, expected;
    };
    // The expected values follow t * t * (3 - 2t), with t held between 0 and 1. At 0.25 that is
    // 0.0625 * 2.5 = 0.15625, and at 0.75 it is 0.84375, which between 10 and 20 gives 18.4375.
    // The last row runs downwards: 5 - 10 * 0.15625 = 3.4375.
    const Case cases[] = {
        {0, 1, 0, 0},  {0, 1, 1, 1}, {0, 1, 0.5f, 0.5f},        {0, 1, 0.25f, 0.15625f},
        {0, 1, -2, 0}, {0, 1, 3, 1}, {10, 20, 0.75f, 18.4375f}, {5, -5, 0.25f, 3.4375f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Mathf::SmoothStep(c.from, c.to, c.t), c.expected, 1e-5f)
            << c.from << ".." << c.to << " at " << c.t;
}

TEST(MathfTest, DeltaAngleIsTheShortestSignedTurn) {
    struct Case {
        float current, target, expected;
    };
    // Half a turn can go either way and is reported as +180, also when the target is -180. Just
    // beyond it the sign flips: from 0 to 180.5 is -179.5. Whole turns drop out, so 720 to 5 is 5.
    const Case cases[] = {
        {10, 30, 20},  {30, 10, -20},  {350, 10, 20},       {10, 350, -20},       {0, 180, 180},
        {180, 0, 180}, {0, -180, 180}, {0, 540, 180},       {0, -190, 170},       {720, 5, 5},
        {-725, 0, 5},  {90, 90, 0},    {0, 179.5f, 179.5f}, {0, 180.5f, -179.5f},
    };
    for (const Case& c : cases) {
        const float d = Mathf::DeltaAngle(c.current, c.target);
        EXPECT_NEAR(d, c.expected, 1e-4f) << c.current << " -> " << c.target;
        // The range is open at -180 and closed at 180, which gives each turn a single answer.
        EXPECT_GT(d, -180.0f);
        EXPECT_LE(d, 180.0f);
    }
}

TEST(MathfTest, AnglesLerpAndMoveTheShortWayRound) {
    // The result is not wrapped: 350 plus half of the 20 degree turn is 360, not 0. In the other
    // direction 10 less 10 gives 0.
    EXPECT_NEAR(Mathf::LerpAngle(350, 10, 0.5f), 360.0f, 1e-4f);
    EXPECT_NEAR(Mathf::LerpAngle(10, 350, 0.5f), 0.0f, 1e-4f);
    EXPECT_NEAR(Mathf::LerpAngle(0, 90, 2.0f), 90.0f, 1e-4f);  // clamped
    EXPECT_NEAR(Mathf::MoveTowardsAngle(350, 10, 5), 355.0f, 1e-4f);
    EXPECT_NEAR(Mathf::MoveTowardsAngle(10, 350, 5), 5.0f, 1e-4f);
    // The target is 15 degrees away and the step allows 30. The answer is the target as it was
    // given, 10, and not 370.
    EXPECT_EQ(Mathf::MoveTowardsAngle(355, 10, 30), 10.0f);  // in reach: exactly the target
}

TEST(MathfTest, RepeatAndPingPong) {
    struct Case {
        float t, length, repeat, pingPong;
    };
    // Repeat always lands at or above 0, so -1 in a length of 3 gives 2. PingPong goes up and back
    // over twice the length: 4 is one past the top of 3 and gives 2, and -4 is the same place as 2
    // in the cycle of 6.
    const Case cases[] = {
        {0, 3, 0, 0}, {1, 3, 1, 1},  {3, 3, 0, 3},  {4, 3, 1, 2},
        {7, 3, 1, 1}, {-1, 3, 2, 1}, {-4, 3, 2, 2}, {5.5f, 2, 1.5f, 1.5f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Mathf::Repeat(c.t, c.length), c.repeat, 1e-5f) << c.t << " in " << c.length;
        EXPECT_NEAR(Mathf::PingPong(c.t, c.length), c.pingPong, 1e-5f) << c.t << " in " << c.length;
    }
    // A tiny negative value must not come back as the length itself.
    const float r = Mathf::Repeat(-1e-9f, 360.0f);
    // Adding 360 to -1e-9 rounds to 360 exactly in a float, so the wrap needs a guard at its upper
    // end to stay below the length.
    EXPECT_GE(r, 0.0f);
    EXPECT_LT(r, 360.0f);
}

TEST(MathfTest, ClampLerpAndInverseLerp) {
    EXPECT_EQ(Mathf::Clamp(5.0f, 0.0f, 1.0f), 1.0f);
    // Whole numbers are clamped as whole numbers, without passing through floats.
    EXPECT_EQ(Mathf::Clamp(-5, 0, 3), 0);
    EXPECT_EQ(Mathf::Clamp(2, 0, 3), 2);
    EXPECT_EQ(Mathf::Clamp01(-0.1f), 0.0f);
    EXPECT_FLOAT_EQ(Mathf::Lerp(2, 4, 0.5f), 3.0f);
    EXPECT_FLOAT_EQ(Mathf::Lerp(2, 4, 1.5f), 4.0f);
    EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(2, 4, 1.5f), 5.0f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2, 4, 3), 0.5f);
    // The bounds may run downwards: from 4 to 2, the value 3.5 is a quarter of the way.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(4, 2, 3.5f), 0.25f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2, 4, 10), 1.0f);
    // With equal bounds there is no span to divide by, and the answer is 0 instead of NaN.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2, 2, 2), 0.0f);
    // Zero counts as positive, so Sign never returns 0 and can be used as a factor.
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.001f), -1.0f);
}

TEST(MathfTest, Approximately) {
    // The tolerance takes in ordinary float rounding, and near zero it still accepts a difference
    // of 1e-7. At 100000 neighbouring floats lie about 0.008 apart, so a limit that did not grow
    // with the values would reject the pair 0.01 apart checked below.
    EXPECT_TRUE(Mathf::Approximately(0.1f + 0.2f, 0.3f));
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, 1e-7f));
    EXPECT_TRUE(Mathf::Approximately(100000.0f, 100000.01f));  // relative at large magnitudes
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-4f));
    EXPECT_FALSE(Mathf::Approximately(100000.0f, 100001.0f));
}

TEST(ColorTest, LerpClampsAndConstants) {
    EXPECT_EQ(Color::Lerp(Color::Black(), Color::White(), -1), Color::Black());
    EXPECT_EQ(Color::Lerp(Color::Black(), Color::White(), 2), Color::White());
    // Alpha is blended along with the colour, so half way to Clear is half as red and half as
    // opaque.
    EXPECT_EQ(Color::Lerp(Color::Red(), Color::Clear(), 0.5f), Color(0.5f, 0, 0, 0.5f));
    // A colour built from three numbers is opaque.
    EXPECT_EQ(Color(0.2f, 0.3f, 0.4f).a, 1.0f);
    EXPECT_NE(Color::Green(), Color::Blue());
}

// ---------------------------------------------------------------------------------------------------
// Matrices

namespace {

::testing::AssertionResult MatNear(const Mat4& a, const Mat4& b, float tol) {
    // Compares the sixteen elements one by one and reports the first that differs. With a
    // tolerance of 0, two finite matrices must match exactly.
    for (int i = 0; i < 16; ++i) {
        if (std::fabs(a.m[i] - b.m[i]) > tol)
            return ::testing::AssertionFailure() << "element " << i << ": " << a.m[i] << " vs " << b.m[i];
    }
    return ::testing::AssertionSuccess();
}

struct TrsCase {
    Vec3 t;
    Quat r;
    Vec3 s;
};

// Transforms shared by the TRS and the inverse tests: the identity, a plain turn, uneven scales
// and a mirrored one with a thin axis. None has a scale of zero, so each of them can be inverted;
// a new case must keep to that.
const std::vector<TrsCase>& TrsCases() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const std::vector<TrsCase> cases = {
        {{0, 0, 0}, Quat::Identity(), {1, 1, 1}},
        {{1, 2, 3}, Quat::Euler(0, 90, 0), {1, 1, 1}},
        {{-4, 0.5f, 9}, Quat::Euler(30, -60, 15), {2, 0.5f, 3}},
        {{0, 10, 0}, Quat::Euler(-80, 170, -100), {-1, 1, 0.1f}},  // mirrored
    };
    return cases;
}

}  // namespace

TEST(Mat4Test, TrsScalesThenRotatesThenTranslates) {
    const Vec3 points[] = {{0, 0, 0}, {1, 0, 0}, {0, 2, -1}, {-3, 4, 5}};
    for (const TrsCase& c : TrsCases()) {
        const Mat4 m = Mat4::TRS(c.t, c.r, c.s);
        for (Vec3 p : points) {
            SCOPED_TRACE(Str(c.t) + " " + Str(c.r) + " " + Str(c.s) + " on " + Str(p));
            // The expected point is worked out step by step with the vector and quaternion
            // functions, which have tests of their own above.
            EXPECT_TRUE(VecNear(m.MultiplyPoint(p), c.t + c.r * Vec3::Scale(c.s, p), 1e-4f));
            // A direction is scaled and rotated but not moved, so the translation must not show up
            // here.
            EXPECT_TRUE(VecNear(m.MultiplyVector(p), c.r * Vec3::Scale(c.s, p), 1e-4f));
        }
    }
    // Translation lives in the last column, column-major.
    const Mat4 t = Mat4::TRS({7, 8, 9}, Quat::Identity(), Vec3::One());
    // In column-major order the last column begins at element 12, with x, y and z in the first
    // three places.
    EXPECT_EQ(t.m[12], 7.0f);
    EXPECT_EQ(t.m[13], 8.0f);
    EXPECT_EQ(t.m[14], 9.0f);
}

TEST(Mat4Test, ProductAppliesTheRightHandSideFirst) {
    // A child's local-to-world is parent * local, like a transform hierarchy.
    const Mat4 parent = Mat4::TRS({1, 2, 3}, Quat::Euler(0, 90, 0), {2, 2, 2});
    const Mat4 local = Mat4::TRS({0, 0, 1}, Quat::Euler(45, 0, 0), {1, 0.5f, 1});
    const Vec3 p{0.3f, -1, 2};
    EXPECT_TRUE(
        VecNear((parent * local).MultiplyPoint(p), parent.MultiplyPoint(local.MultiplyPoint(p)), 1e-4f));
    // Traced by hand: Forward is doubled to (0, 0, 2), the yaw of 90 takes it to (2, 0, 0), and
    // the offset (1, 2, 3) brings it to (3, 2, 3).
    EXPECT_TRUE(VecNear(parent.MultiplyPoint(Vec3::Forward()), Vec3(3, 2, 3), 1e-5f));
    // Multiplying by the identity must change nothing at all, hence the tolerance of zero.
    EXPECT_TRUE(MatNear(parent * Mat4::Identity(), parent, 0));
    EXPECT_TRUE(MatNear(Mat4::Identity() * parent, parent, 0));
}

TEST(Mat4Test, InverseUndoesTheTransform) {
    for (const TrsCase& c : TrsCases()) {
        SCOPED_TRACE(Str(c.t) + " " + Str(c.r) + " " + Str(c.s));
        const Mat4 m = Mat4::TRS(c.t, c.r, c.s);
        const Mat4 inv = m.Inverse();
        // Checked from both sides, then on a point that has to come back to where it began.
        EXPECT_TRUE(MatNear(m * inv, Mat4::Identity(), 1e-4f));
        EXPECT_TRUE(MatNear(inv * m, Mat4::Identity(), 1e-4f));
        const Vec3 p{2, -3, 0.5f};
        EXPECT_TRUE(VecNear(inv.MultiplyPoint(m.MultiplyPoint(p)), p, 1e-4f));
    }

    // A general matrix with every element in play, including the bottom row.
    Mat4 g;
    // Elements 3, 7, 11 and 15 form the bottom row, here 0.5, 0, -1 and 2. A shortcut that takes
    // that row to be 0, 0, 0, 1 works for TRS matrices but would fail here and on the projection
    // below.
    const float values[16] = {2, -1, 0, 0.5f, 1, 3, -2, 0, 0, 1, 4, -1, 0.25f, 0, 1, 2};
    for (int i = 0; i < 16; ++i)
        g.m[i] = values[i];
    EXPECT_TRUE(MatNear(g * g.Inverse(), Mat4::Identity(), 1e-5f));
    const Mat4 proj = Mat4::Perspective(60, 1.5f, 0.1f, 50);
    EXPECT_TRUE(MatNear(proj * proj.Inverse(), Mat4::Identity(), 1e-4f));
}

TEST(Mat4Test, InverseOfASingularMatrixIsZeroNotNan) {
    // A scale of 0 in y flattens space, and no matrix can bring the lost height back. The result
    // is defined as all zeros, so that callers do not spread infinities or NaN.
    const Mat4 flat = Mat4::TRS({1, 2, 3}, Quat::Euler(10, 20, 30), {1, 0, 1});
    const Mat4 inv = flat.Inverse();
    for (float v : inv.m)
        EXPECT_EQ(v, 0.0f);
}

TEST(Mat4Test, PerspectiveMapsTheFrustumToOpenGlClipSpace) {
    const float fov = 60, aspect = 16.0f / 9.0f, zNear = 0.3f, zFar = 100;
    const Mat4 p = Mat4::Perspective(fov, aspect, zNear, zFar);
    // Half the height of the view at a distance of 1, about 0.577 for 60 degrees. At any depth the
    // edge lies at that depth times this number, and the width follows from the aspect.
    const float halfH = std::tan(fov * 0.5f * kDeg2Rad);

    // Points in front of the camera (+Z) land in the NDC cube; near at -1, far at +1.
    EXPECT_TRUE(VecNear(p.MultiplyPoint({0, 0, zNear}), {0, 0, -1}, 1e-4f));
    EXPECT_TRUE(VecNear(p.MultiplyPoint({0, 0, zFar}), {0, 0, 1}, 1e-4f));
    const float d = 10;
    // At depth 10 the top edge is 5.77 up and must land on y = 1. Its z is taken from the point on
    // the axis, because depth alone decides it.
    EXPECT_TRUE(VecNear(p.MultiplyPoint({0, d * halfH, d}), {0, 1, p.MultiplyPoint({0, 0, d}).z}, 1e-4f));
    EXPECT_NEAR(p.MultiplyPoint({d * halfH * aspect, 0, d}).x, 1.0f, 1e-4f);
    EXPECT_NEAR(p.MultiplyPoint({-d * halfH * aspect, -d * halfH, d}).y, -1.0f, 1e-4f);
    // Clip w is the view depth, so farther points are nearer +1.
    EXPECT_EQ(p.At(3, 2), 1.0f);
    // Depth must grow with distance, or nearer things would be drawn behind farther ones.
    EXPECT_LT(p.MultiplyPoint({0, 0, 5}).z, p.MultiplyPoint({0, 0, 6}).z);
}

TEST(Mat4Test, LookAtPutsTheTargetOnPlusZ) {
    // The offset is (3, 0, 4), so the target must appear at exactly z = 5 in view space, with
    // nothing sideways.
    const Vec3 eye{1, 2, 3}, target{4, 2, 7};  // 5 m away along +X/+Z
    const Mat4 view = Mat4::LookAt(eye, target, Vec3::Up());
    EXPECT_TRUE(VecNear(view.MultiplyPoint(eye), Vec3::Zero(), 1e-5f));
    EXPECT_TRUE(VecNear(view.MultiplyPoint(target), {0, 0, 5}, 1e-5f));
    // The line of sight is level here, so a point one above the eye stays one straight up in the
    // view.
    EXPECT_TRUE(VecNear(view.MultiplyPoint(eye + Vec3::Up()), Vec3::Up(), 1e-5f));

    // The view matrix is the inverse of the camera's own transform.
    const Mat4 camera = Mat4::TRS(eye, Quat::LookRotation(target - eye, Vec3::Up()), Vec3::One());
    // This ties LookAt to LookRotation and TRS: a camera placed with those two must see what the
    // view matrix describes.
    EXPECT_TRUE(MatNear(view, camera.Inverse(), 1e-5f));

    // Looking straight down still gives a rigid, finite matrix.
    const Mat4 down = Mat4::LookAt({0, 10, 0}, {0, 0, 0}, Vec3::Up());
    // The view runs along the given up, which leaves the roll open. The test asks only that the
    // target be 10 ahead and that the matrix can be inverted.
    EXPECT_TRUE(VecNear(down.MultiplyPoint({0, 0, 0}), {0, 0, 10}, 1e-5f));
    EXPECT_TRUE(MatNear(down * down.Inverse(), Mat4::Identity(), 1e-5f));
}
