#ifndef _included_vector3_h
#define _included_vector3_h

// Three-component vectors. Vector3<Fixed> carries simulation quantities and
// every step is a Fixed operation with its rounding, so the order of the
// sums and products below is shared by every peer and must not change.
// Vector3<float> (Vector3f) carries the same quantities for drawing and
// sound.

#include <cmath>
#include <type_traits>

#include "math/fixed.h"

template <class T>
class Vector3
{
public:
    T x, y, z;

    Vector3() : x(0), y(0), z(0) {}
    Vector3(const T &_x, const T &_y, const T &_z) : x(_x), y(_y), z(_z) {}

    // Between the simulation's type and float: to the nearest float one way,
    // widened and rounded (exact) the other.
    template <class U>
    Vector3(const Vector3<U> &o) : x(static_cast<T>(o.x)), y(static_cast<T>(o.y)), z(static_cast<T>(o.z))
    {
    }

    void Set(const T &_x, const T &_y, const T &_z)
    {
        x = _x;
        y = _y;
        z = _z;
    }

    Vector3 operator+(const Vector3 &b) const { return Vector3(x + b.x, y + b.y, z + b.z); }
    Vector3 operator-(const Vector3 &b) const { return Vector3(x - b.x, y - b.y, z - b.z); }
    Vector3 operator-() const { return Vector3(-x, -y, -z); }
    Vector3 operator*(const T &s) const { return Vector3(x * s, y * s, z * s); }
    Vector3 operator/(const T &s) const { return Vector3(x / s, y / s, z / s); }

    Vector3 &operator+=(const Vector3 &b)
    {
        x += b.x;
        y += b.y;
        z += b.z;
        return *this;
    }
    Vector3 &operator-=(const Vector3 &b)
    {
        x -= b.x;
        y -= b.y;
        z -= b.z;
        return *this;
    }
    Vector3 &operator*=(const T &s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    Vector3 &operator/=(const T &s)
    {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }

    // Dot product.
    T operator*(const Vector3 &b) const { return (x * b.x + y * b.y) + z * b.z; }

    // Cross product.
    Vector3 operator^(const Vector3 &b) const
    {
        return Vector3(y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x);
    }

    T MagSquared() const { return (x * x + y * y) + z * z; }
    T Mag() const { return Root(MagSquared()); }

    // A vector too short to have a direction (for Fixed: squared length
    // within the tolerance of zero) becomes the unit z vector.
    Vector3 &Normalise()
    {
        if (MagSquared() > T(0)) {
            T reciprocal = T(1) / Mag();
            x *= reciprocal;
            y *= reciprocal;
            z *= reciprocal;
        } else {
            Set(T(0), T(0), T(1));
        }
        return *this;
    }

    // Rotates about a unit axis through angle radians, with the table sine
    // and cosine; simulation vectors only.
    Vector3 &RotateAround(const Vector3 &axis, const T &angle)
    {
        static_assert(std::is_same<T, Fixed>::value, "RotateAround is defined for Vector3<Fixed> only");
        T d = (x * axis.x + y * axis.y) + z * axis.z;
        Vector3 along = axis * d;
        Vector3 across = *this - along;
        Vector3 w = axis ^ across;
        T s = Fixed::Sin(angle);
        T c = Fixed::Cos(angle);
        x = (across.x * c + along.x) + w.x * s;
        y = (across.y * c + along.y) + w.y * s;
        z = (across.z * c + along.z) + w.z * s;
        return *this;
    }

    bool operator==(const Vector3 &b) const
    {
        return Same(x, b.x) && Same(y, b.y) && Same(z, b.z);
    }
    bool operator!=(const Vector3 &b) const { return !(*this == b); }

private:
    static Fixed Root(const Fixed &v) { return Fixed::Sqrt(v); }
    static float Root(float v) { return std::sqrt(v); }
    static bool Same(const Fixed &a, const Fixed &b) { return a == b; }
    static bool Same(float a, float b) { return std::fabs(static_cast<double>(a - b)) < 1e-6; }
};

typedef Vector3<float> Vector3f;

#endif
