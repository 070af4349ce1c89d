#include "platform/core/Math.h"

#include <algorithm>

namespace platform {

namespace {

// Pitch this close to straight up/down (cos of pitch) is treated as gimbal lock: float noise in the
// quaternion swamps the split between yaw and roll well before exactly 90 degrees.
constexpr double kGimbalCos = 1e-4;

float WrapDegrees360(double degrees) {
    double r = std::fmod(degrees, 360.0);
    if (r < 0.0) r += 360.0;
    float f = static_cast<float>(r) + 0.0f;  // + 0 turns -0 into 0
    if (f >= 360.0f) f = 0.0f;
    return f;
}

// An orthonormal right/up/forward basis looking along forward. False (and the identity basis) when
// forward has no direction. When up is parallel to forward, falls back to world up, and to world +X as
// the right when forward itself is vertical.
bool LookBasis(Vec3 forward, Vec3 up, Vec3& right, Vec3& newUp, Vec3& fwd) {
    fwd = forward.Normalized();
    if (fwd == Vec3::Zero()) {
        right = Vec3::Right();
        newUp = Vec3::Up();
        fwd = Vec3::Forward();
        return false;
    }
    right = Vec3::Cross(up.Normalized(), fwd);
    if (right.Magnitude() < kEpsilon) right = Vec3::Cross(Vec3::Up(), fwd);
    if (right.Magnitude() < kEpsilon) right = Vec3::Right();
    // Re-project so right is exactly perpendicular even for the +X fallback.
    right = Vec3::ProjectOnPlane(right, fwd).Normalized();
    newUp = Vec3::Cross(fwd, right);
    return true;
}

// The rotation whose matrix has columns right, up, forward.
Quat QuatFromBasis(Vec3 r, Vec3 u, Vec3 f) {
    // Pick the largest diagonal term to divide by, so the square root never goes near zero.
    const float trace = r.x + u.y + f.z;
    Quat q;
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(u.z - f.y) / s, (f.x - r.z) / s, (r.y - u.x) / s, 0.25f * s};
    } else if (r.x > u.y && r.x > f.z) {
        const float s = std::sqrt(1.0f + r.x - u.y - f.z) * 2.0f;
        q = {0.25f * s, (u.x + r.y) / s, (f.x + r.z) / s, (u.z - f.y) / s};
    } else if (u.y > f.z) {
        const float s = std::sqrt(1.0f + u.y - r.x - f.z) * 2.0f;
        q = {(u.x + r.y) / s, 0.25f * s, (f.y + u.z) / s, (f.x - r.z) / s};
    } else {
        const float s = std::sqrt(1.0f + f.z - r.x - u.y) * 2.0f;
        q = {(f.x + r.z) / s, (f.y + u.z) / s, 0.25f * s, (r.y - u.x) / s};
    }
    return q.Normalized();
}

Quat Negated(Quat q) {
    return {-q.x, -q.y, -q.z, -q.w};
}

}  // namespace

Quat Quat::Euler(float pitchX, float yawY, float rollZ) {
    const double hp = pitchX * 0.5 * kDeg2Rad;
    const double hy = yawY * 0.5 * kDeg2Rad;
    const double hr = rollZ * 0.5 * kDeg2Rad;
    const Quat qx{static_cast<float>(std::sin(hp)), 0, 0, static_cast<float>(std::cos(hp))};
    const Quat qy{0, static_cast<float>(std::sin(hy)), 0, static_cast<float>(std::cos(hy))};
    const Quat qz{0, 0, static_cast<float>(std::sin(hr)), static_cast<float>(std::cos(hr))};
    return qy * qx * qz;
}

Vec3 Quat::EulerAngles() const {
    // Rotation matrix entries of Ry * Rx * Rz that isolate each angle:
    //   m12 = -sin(pitch), m02 / m22 = tan(yaw), m10 / m11 = tan(roll).
    const double n = static_cast<double>(x) * x + static_cast<double>(y) * y + static_cast<double>(z) * z +
                     static_cast<double>(w) * w;
    if (n < 1e-20) return {};
    const double s = 2.0 / n;
    const double qx = x, qy = y, qz = z, qw = w;
    const double m00 = 1.0 - s * (qy * qy + qz * qz);
    const double m02 = s * (qx * qz + qw * qy);
    const double m10 = s * (qx * qy + qw * qz);
    const double m11 = 1.0 - s * (qx * qx + qz * qz);
    const double m12 = s * (qy * qz - qw * qx);
    const double m20 = s * (qx * qz - qw * qy);
    const double m22 = 1.0 - s * (qx * qx + qy * qy);

    const double cosPitch = std::sqrt(m10 * m10 + m11 * m11);
    double pitch, yaw, roll;
    if (cosPitch > kGimbalCos) {
        pitch = std::atan2(-m12, cosPitch);
        yaw = std::atan2(m02, m22);
        roll = std::atan2(m10, m11);
    } else {
        // Straight up or down: put the whole turn into yaw. With roll = 0 the matrix is Ry * Rx(±90),
        // whose first column is (cos yaw, 0, -sin yaw).
        pitch = m12 < 0.0 ? kPi / 2.0 : -kPi / 2.0;
        yaw = std::atan2(-m20, m00);
        roll = 0.0;
    }
    const double toDeg = 180.0 / 3.14159265358979323846;
    return {WrapDegrees360(pitch * toDeg), WrapDegrees360(yaw * toDeg), WrapDegrees360(roll * toDeg)};
}

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
    const Vec3 a = axis.Normalized();
    if (a == Vec3::Zero()) return Identity();
    const double half = degrees * 0.5 * kDeg2Rad;
    const float s = static_cast<float>(std::sin(half));
    return {a.x * s, a.y * s, a.z * s, static_cast<float>(std::cos(half))};
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
    Vec3 r, u, f;
    if (!LookBasis(forward, up, r, u, f)) return Identity();
    return QuatFromBasis(r, u, f);
}

Quat Quat::FromToRotation(Vec3 from, Vec3 to) {
    const Vec3 a = from.Normalized();
    const Vec3 b = to.Normalized();
    if (a == Vec3::Zero() || b == Vec3::Zero()) return Identity();
    const float d = Vec3::Dot(a, b);
    if (d < -1.0f + 1e-6f) {
        // Opposite: half a turn about any axis perpendicular to from.
        Vec3 axis = Vec3::Cross(Vec3::Right(), a);
        if (axis.Magnitude() < 1e-3f) axis = Vec3::Cross(Vec3::Up(), a);
        axis = axis.Normalized();
        return {axis.x, axis.y, axis.z, 0.0f};
    }
    const Vec3 c = Vec3::Cross(a, b);
    return Quat{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

float Quat::Angle(Quat a, Quat b) {
    const Quat d = a.Inverse() * b;
    const float v = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // atan2 keeps small angles accurate; |w| picks the short way round.
    return 2.0f * std::atan2(v, std::fabs(d.w)) * kRad2Deg;
}

Quat Quat::SlerpUnclamped(Quat a, Quat b, float t) {
    a = a.Normalized();
    b = b.Normalized();
    float d = Dot(a, b);
    if (d < 0.0f) {
        b = Negated(b);
        d = -d;
    }
    if (d > 0.9995f) {
        // Nearly the same rotation: sin(theta) is too small to divide by, and a straight line is exact
        // enough.
        return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                    a.w + (b.w - a.w) * t}
            .Normalized();
    }
    const float theta = std::acos(std::min(d, 1.0f));
    const float sinTheta = std::sin(theta);
    const float wa = std::sin((1.0f - t) * theta) / sinTheta;
    const float wb = std::sin(t * theta) / sinTheta;
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .Normalized();
}

Quat Quat::Lerp(Quat a, Quat b, float t) {
    t = Mathf::Clamp01(t);
    if (Dot(a, b) < 0.0f) b = Negated(b);
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
        .Normalized();
}

Quat Quat::RotateTowards(Quat from, Quat to, float maxDegrees) {
    const float angle = Angle(from, to);
    if (angle == 0.0f || maxDegrees >= angle) return to;
    return SlerpUnclamped(from, to, maxDegrees / angle);
}

Mat4 Mat4::TRS(Vec3 t, Quat r, Vec3 s) {
    const Quat q = r.Normalized();
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Mat4 out;
    // Each column is a rotated, scaled unit axis.
    out.At(0, 0) = (1.0f - 2.0f * (yy + zz)) * s.x;
    out.At(1, 0) = 2.0f * (xy + wz) * s.x;
    out.At(2, 0) = 2.0f * (xz - wy) * s.x;
    out.At(0, 1) = 2.0f * (xy - wz) * s.y;
    out.At(1, 1) = (1.0f - 2.0f * (xx + zz)) * s.y;
    out.At(2, 1) = 2.0f * (yz + wx) * s.y;
    out.At(0, 2) = 2.0f * (xz + wy) * s.z;
    out.At(1, 2) = 2.0f * (yz - wx) * s.z;
    out.At(2, 2) = (1.0f - 2.0f * (xx + yy)) * s.z;
    out.At(0, 3) = t.x;
    out.At(1, 3) = t.y;
    out.At(2, 3) = t.z;
    out.At(3, 3) = 1.0f;
    return out;
}

Mat4 Mat4::Inverse() const {
    // Cofactors from the 2x2 minors of the top two and bottom two rows, in double so that
    // hierarchies of small scales keep their precision.
    auto a = [this](int row, int col) { return static_cast<double>(At(row, col)); };
    const double s0 = a(0, 0) * a(1, 1) - a(1, 0) * a(0, 1);
    const double s1 = a(0, 0) * a(1, 2) - a(1, 0) * a(0, 2);
    const double s2 = a(0, 0) * a(1, 3) - a(1, 0) * a(0, 3);
    const double s3 = a(0, 1) * a(1, 2) - a(1, 1) * a(0, 2);
    const double s4 = a(0, 1) * a(1, 3) - a(1, 1) * a(0, 3);
    const double s5 = a(0, 2) * a(1, 3) - a(1, 2) * a(0, 3);
    const double c5 = a(2, 2) * a(3, 3) - a(3, 2) * a(2, 3);
    const double c4 = a(2, 1) * a(3, 3) - a(3, 1) * a(2, 3);
    const double c3 = a(2, 1) * a(3, 2) - a(3, 1) * a(2, 2);
    const double c2 = a(2, 0) * a(3, 3) - a(3, 0) * a(2, 3);
    const double c1 = a(2, 0) * a(3, 2) - a(3, 0) * a(2, 2);
    const double c0 = a(2, 0) * a(3, 1) - a(3, 0) * a(2, 1);

    const double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    Mat4 out;
    if (det == 0.0 || !std::isfinite(det)) return out;
    const double k = 1.0 / det;

    auto set = [&out, k](int row, int col, double v) { out.At(row, col) = static_cast<float>(v * k); };
    set(0, 0, a(1, 1) * c5 - a(1, 2) * c4 + a(1, 3) * c3);
    set(0, 1, -a(0, 1) * c5 + a(0, 2) * c4 - a(0, 3) * c3);
    set(0, 2, a(3, 1) * s5 - a(3, 2) * s4 + a(3, 3) * s3);
    set(0, 3, -a(2, 1) * s5 + a(2, 2) * s4 - a(2, 3) * s3);
    set(1, 0, -a(1, 0) * c5 + a(1, 2) * c2 - a(1, 3) * c1);
    set(1, 1, a(0, 0) * c5 - a(0, 2) * c2 + a(0, 3) * c1);
    set(1, 2, -a(3, 0) * s5 + a(3, 2) * s2 - a(3, 3) * s1);
    set(1, 3, a(2, 0) * s5 - a(2, 2) * s2 + a(2, 3) * s1);
    set(2, 0, a(1, 0) * c4 - a(1, 1) * c2 + a(1, 3) * c0);
    set(2, 1, -a(0, 0) * c4 + a(0, 1) * c2 - a(0, 3) * c0);
    set(2, 2, a(3, 0) * s4 - a(3, 1) * s2 + a(3, 3) * s0);
    set(2, 3, -a(2, 0) * s4 + a(2, 1) * s2 - a(2, 3) * s0);
    set(3, 0, -a(1, 0) * c3 + a(1, 1) * c1 - a(1, 2) * c0);
    set(3, 1, a(0, 0) * c3 - a(0, 1) * c1 + a(0, 2) * c0);
    set(3, 2, -a(3, 0) * s3 + a(3, 1) * s1 - a(3, 2) * s0);
    set(3, 3, a(2, 0) * s3 - a(2, 1) * s1 + a(2, 2) * s0);
    return out;
}

Mat4 Mat4::Perspective(float fovYDegrees, float aspect, float zNear, float zFar) {
    const float f = 1.0f / std::tan(fovYDegrees * 0.5f * kDeg2Rad);
    Mat4 out;
    out.At(0, 0) = f / aspect;
    out.At(1, 1) = f;
    // View depth is +z here, so clip w = +z and z needs no flip (unlike a right-handed camera).
    out.At(2, 2) = (zFar + zNear) / (zFar - zNear);
    out.At(2, 3) = -2.0f * zFar * zNear / (zFar - zNear);
    out.At(3, 2) = 1.0f;
    return out;
}

Mat4 Mat4::LookAt(Vec3 eye, Vec3 target, Vec3 up) {
    Vec3 r, u, f;
    LookBasis(target - eye, up, r, u, f);
    // The inverse of the camera's rigid transform: basis vectors as rows, then undo the position.
    Mat4 out;
    const Vec3 rows[3] = {r, u, f};
    for (int i = 0; i < 3; ++i) {
        out.At(i, 0) = rows[i].x;
        out.At(i, 1) = rows[i].y;
        out.At(i, 2) = rows[i].z;
        out.At(i, 3) = -Vec3::Dot(rows[i], eye);
    }
    out.At(3, 3) = 1.0f;
    return out;
}

}  // namespace platform
