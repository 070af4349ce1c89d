#pragma once

#include <cassert>
#include <cmath>

// Vectors, rotations, colours and matrices for the engine and the game.
//
// The world is left-handed: +X right, +Y up, +Z forward, in metres; angles at the interface are degrees.
// Quaternions use the usual formulas (v' = q v q*), which in this frame means a positive yaw turns right,
// a positive pitch looks down and a positive roll tips +Y towards -X. A * B applies B first, then A.
// Rotation functions expect unit quaternions unless they say otherwise.

namespace platform {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
inline constexpr float kEpsilon = 1e-5f;

namespace Mathf {

inline float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
inline int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
inline float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}

inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
inline float Lerp(float a, float b, float t) {
    return LerpUnclamped(a, b, Clamp01(t));
}

// Where v sits between a and b, clamped to 0..1; 0 when the range is empty.
inline float InverseLerp(float a, float b, float v) {
    return a == b ? 0.0f : Clamp01((v - a) / (b - a));
}

// Steps by at most maxDelta and lands exactly on target. A negative maxDelta moves away.
inline float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

inline float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    return from + (to - from) * (t * t * (3.0f - 2.0f * t));
}

// Equal within a small absolute tolerance near zero and a relative one for large values.
inline bool Approximately(float a, float b) {
    if (a == b) return true;
    const float scale = std::fmax(std::fabs(a), std::fabs(b));
    return std::fabs(a - b) <= std::fmax(1e-6f, 1e-6f * scale);
}

// Wraps t into [0, length). length must be positive.
inline float Repeat(float t, float length) {
    if (length <= 0.0f) return 0.0f;
    float r = t - std::floor(t / length) * length;
    // Rounding can land exactly on length (e.g. a tiny negative t); that is the same place as 0.
    if (r >= length || r < 0.0f) r = 0.0f;
    return r;
}

// Goes 0 -> length -> 0 as t increases.
inline float PingPong(float t, float length) {
    if (length <= 0.0f) return 0.0f;
    const float r = Repeat(t, length * 2.0f);
    return length - std::fabs(r - length);
}

// Shortest signed turn from current to target, in (-180, 180].
inline float DeltaAngle(float current, float target) {
    float d = Repeat(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

inline float LerpAngle(float a, float b, float t) {
    return a + DeltaAngle(a, b) * Clamp01(t);
}

// Like MoveTowards but the short way round; returns target itself once within reach.
inline float MoveTowardsAngle(float current, float target, float maxDelta) {
    const float delta = DeltaAngle(current, target);
    if (std::fabs(delta) <= maxDelta) return target;
    return MoveTowards(current, current + delta, maxDelta);
}

inline float Sign(float v) {
    return v >= 0.0f ? 1.0f : -1.0f;
}

}  // namespace Mathf

struct Vec2 {
    float x = 0, y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float x, float y) : x(x), y(y) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2& operator+=(Vec2 o) { return *this = *this + o; }
    constexpr Vec2& operator-=(Vec2 o) { return *this = *this - o; }
    constexpr Vec2& operator*=(float s) { return *this = *this * s; }
    constexpr Vec2& operator/=(float s) { return *this = *this / s; }
    constexpr bool operator==(Vec2 o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(Vec2 o) const { return !(*this == o); }

    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    constexpr float SqrMagnitude() const { return x * x + y * y; }
    // Zero vector when too short to have a direction.
    Vec2 Normalized() const {
        const float m = Magnitude();
        return m < kEpsilon ? Vec2{} : *this / m;
    }

    static constexpr Vec2 Zero() { return {0, 0}; }
    static constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vec2 a, Vec2 b) { return (a - b).Magnitude(); }
};

constexpr Vec2 operator*(float s, Vec2 v) {
    return v * s;
}

struct Vec3 {
    float x = 0, y = 0, z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(float x, float y, float z) : x(x), y(y), z(z) {}

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3& operator+=(Vec3 o) { return *this = *this + o; }
    constexpr Vec3& operator-=(Vec3 o) { return *this = *this - o; }
    constexpr Vec3& operator*=(float s) { return *this = *this * s; }
    constexpr Vec3& operator/=(float s) { return *this = *this / s; }
    constexpr bool operator==(Vec3 o) const { return x == o.x && y == o.y && z == o.z; }
    constexpr bool operator!=(Vec3 o) const { return !(*this == o); }

    // 0 = x, 1 = y, 2 = z.
    constexpr float& operator[](int i) {
        assert(i >= 0 && i < 3);
        return i == 0 ? x : (i == 1 ? y : z);
    }
    constexpr float operator[](int i) const {
        assert(i >= 0 && i < 3);
        return i == 0 ? x : (i == 1 ? y : z);
    }

    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
    // Zero vector when too short to have a direction.
    Vec3 Normalized() const {
        const float m = Magnitude();
        return m < kEpsilon ? Vec3{} : *this / m;
    }

    static constexpr Vec3 Zero() { return {0, 0, 0}; }
    static constexpr Vec3 One() { return {1, 1, 1}; }
    static constexpr Vec3 Up() { return {0, 1, 0}; }
    static constexpr Vec3 Down() { return {0, -1, 0}; }
    static constexpr Vec3 Forward() { return {0, 0, 1}; }
    static constexpr Vec3 Back() { return {0, 0, -1}; }
    static constexpr Vec3 Right() { return {1, 0, 0}; }
    static constexpr Vec3 Left() { return {-1, 0, 0}; }

    static constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Cross(Right, Up) == Forward.
    static constexpr Vec3 Cross(Vec3 a, Vec3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(Vec3 a, Vec3 b) { return (a - b).Magnitude(); }

    static constexpr Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
    static Vec3 Lerp(Vec3 a, Vec3 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

    // Steps by at most maxDelta and lands exactly on target.
    static Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta) {
        const Vec3 delta = target - current;
        const float dist = delta.Magnitude();
        if (dist <= maxDelta || dist == 0.0f) return target;
        return current + delta * (maxDelta / dist);
    }

    static constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

    // v without its component along planeNormal (need not be unit); v itself if the normal is ~zero.
    static Vec3 ProjectOnPlane(Vec3 v, Vec3 planeNormal) {
        const float nn = planeNormal.SqrMagnitude();
        if (nn < kEpsilon * kEpsilon) return v;
        return v - planeNormal * (Dot(v, planeNormal) / nn);
    }

    // Unsigned degrees 0..180; 0 if either vector is ~zero.
    static float Angle(Vec3 from, Vec3 to) {
        if (from.Magnitude() < kEpsilon || to.Magnitude() < kEpsilon) return 0.0f;
        // atan2 stays accurate near 0 and 180 where acos of the dot does not.
        return std::atan2(Cross(from, to).Magnitude(), Dot(from, to)) * kRad2Deg;
    }

    // Angle with the sign of the turn about axis: positive when from turns to to like a positive
    // rotation about axis (Right to Forward about Up is negative; Forward to Right is positive).
    static float SignedAngle(Vec3 from, Vec3 to, Vec3 axis) {
        return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
    }

    static Vec3 ClampMagnitude(Vec3 v, float maxLength) {
        if (maxLength <= 0.0f) return Zero();
        const float sq = v.SqrMagnitude();
        if (sq <= maxLength * maxLength) return v;
        return v * (maxLength / std::sqrt(sq));
    }

    static Vec3 Min(Vec3 a, Vec3 b) {
        return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)};
    }
    static Vec3 Max(Vec3 a, Vec3 b) {
        return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)};
    }
};

constexpr Vec3 operator*(float s, Vec3 v) {
    return v * s;
}

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quat() = default;
    constexpr Quat(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

    static constexpr Quat Identity() { return {0, 0, 0, 1}; }

    // Roll (z) first, then pitch (x), then yaw (y): Euler(p, y, r) == Ry * Rx * Rz.
    static Quat Euler(float pitchX, float yawY, float rollZ);
    static Quat Euler(Vec3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
    // Degrees, each in [0, 360); pitch comes from [-90, 90] so Euler(EulerAngles()) is this rotation.
    // Straight up or down, yaw and roll are the same turn: roll is reported as 0.
    Vec3 EulerAngles() const;

    // Identity when the axis is ~zero; the axis need not be unit.
    static Quat AngleAxis(float degrees, Vec3 axis);
    // Rotation whose Forward() is forward and whose Up() is as close to up as possible. Identity when
    // forward is ~zero. When forward is parallel to up, world up is used instead, and when forward is
    // vertical too, Right() is world +X (so looking straight down has Up() == +Z, like pitching 90).
    static Quat LookRotation(Vec3 forward, Vec3 up = Vec3::Up());
    // The shortest rotation taking the direction of from to that of to; identity if either is ~zero.
    static Quat FromToRotation(Vec3 from, Vec3 to);

    // Hamilton product: applies o first, then this.
    constexpr Quat operator*(Quat o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
                w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    constexpr Vec3 operator*(Vec3 v) const {
        const Vec3 q{x, y, z};
        const Vec3 t = Vec3::Cross(q, v) * 2.0f;
        return v + t * w + Vec3::Cross(q, t);
    }
    constexpr bool operator==(Quat o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    constexpr bool operator!=(Quat o) const { return !(*this == o); }

    // True inverse (conjugate over squared norm), so it also works for non-unit quaternions.
    Quat Inverse() const {
        const float n = Dot(*this, *this);
        if (n < kEpsilon * kEpsilon) return Identity();
        return {-x / n, -y / n, -z / n, w / n};
    }
    // Identity when ~zero.
    Quat Normalized() const {
        const float n = std::sqrt(Dot(*this, *this));
        if (n < kEpsilon) return Identity();
        return {x / n, y / n, z / n, w / n};
    }

    static constexpr float Dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    // Degrees 0..180 of the turn from a to b (q and -q count as the same rotation).
    static float Angle(Quat a, Quat b);

    // Along the shortest arc; results are normalised.
    static Quat Slerp(Quat a, Quat b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }
    static Quat SlerpUnclamped(Quat a, Quat b, float t);
    // Normalised lerp: cheaper than Slerp, not constant speed.
    static Quat Lerp(Quat a, Quat b, float t);
    // Turns by at most maxDegrees and lands on to. A negative maxDegrees turns away.
    static Quat RotateTowards(Quat from, Quat to, float maxDegrees);

    constexpr Vec3 Forward() const { return *this * Vec3::Forward(); }
    constexpr Vec3 Right() const { return *this * Vec3::Right(); }
    constexpr Vec3 Up() const { return *this * Vec3::Up(); }
};

struct Color {
    float r = 0, g = 0, b = 0, a = 1;

    constexpr Color() = default;
    constexpr Color(float r, float g, float b, float a = 1) : r(r), g(g), b(b), a(a) {}

    constexpr bool operator==(Color o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(Color o) const { return !(*this == o); }

    static Color Lerp(Color c0, Color c1, float t) {
        t = Mathf::Clamp01(t);
        return {c0.r + (c1.r - c0.r) * t, c0.g + (c1.g - c0.g) * t, c0.b + (c1.b - c0.b) * t,
                c0.a + (c1.a - c0.a) * t};
    }

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
    static constexpr Color Blue() { return {0, 0, 1, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

// Column-major 4x4 matrix (m[column * 4 + row]), acting on column vectors: M * v.
// Element (row, col) is m[col * 4 + row], so the translation sits in m[12], m[13], m[14].
struct Mat4 {
    float m[16] = {};

    constexpr float& At(int row, int col) { return m[col * 4 + row]; }
    constexpr float At(int row, int col) const { return m[col * 4 + row]; }

    static constexpr Mat4 Identity() {
        Mat4 r;
        r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
        return r;
    }
    // Scale first, then rotate, then translate.
    static Mat4 TRS(Vec3 t, Quat r, Vec3 s);

    constexpr Mat4 operator*(const Mat4& o) const {
        Mat4 r;
        for (int col = 0; col < 4; ++col) {
            for (int row = 0; row < 4; ++row) {
                float sum = 0.0f;
                for (int k = 0; k < 4; ++k)
                    sum += At(row, k) * o.At(k, col);
                r.At(row, col) = sum;
            }
        }
        return r;
    }

    // Transforms a position; divides by w, so projection matrices work too.
    Vec3 MultiplyPoint(Vec3 p) const {
        const Vec3 v{m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
                     m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                     m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
        const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
        return (w == 1.0f || w == 0.0f) ? v : v / w;
    }
    // Transforms a direction: no translation.
    constexpr Vec3 MultiplyVector(Vec3 d) const {
        return {m[0] * d.x + m[4] * d.y + m[8] * d.z, m[1] * d.x + m[5] * d.y + m[9] * d.z,
                m[2] * d.x + m[6] * d.y + m[10] * d.z};
    }

    // General inverse; the zero matrix when this one is singular (e.g. a zero scale).
    Mat4 Inverse() const;

    // Left-handed view space (+Z into the screen) to OpenGL clip space: z = zNear maps to NDC -1,
    // z = zFar to +1, and clip w is the view-space depth.
    static Mat4 Perspective(float fovYDegrees, float aspect, float zNear, float zFar);
    // World to view space for a camera at eye looking at target: target lands on +Z, up on +Y.
    // Degenerate inputs fall back the same way LookRotation does.
    static Mat4 LookAt(Vec3 eye, Vec3 target, Vec3 up);
};

}  // namespace platform
