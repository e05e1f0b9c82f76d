/*
 * A two-float vector with arithmetic, dot and cross products, length helpers and a tolerance
 * comparison. Built from a 3D vector, it keeps x and z, the horizontal plane.
 */
#ifndef _included_vector2_h
#define _included_vector2_h

// A float two-component vector for drawing and the interface.

#include <cfloat>
#include <cmath>

#include "math/vector3.h"

class Vector2
{
public:
    float x, y;

    Vector2() : x(0.0f), y(0.0f) {}
    Vector2(float _x, float _y) : x(_x), y(_y) {}
    // The horizontal plane of a 3D vector: y is dropped.
    Vector2(const Vector3<float> &v) : x(v.x), y(v.z) {}

    Vector2 &operator=(const Vector3<float> &v)
    {
        x = v.x;
        y = v.z;
        return *this;
    }

    void Set(float _x, float _y)
    {
        x = _x;
        y = _y;
    }
    void Zero() { Set(0.0f, 0.0f); }

    Vector2 operator+(const Vector2 &b) const { return Vector2(x + b.x, y + b.y); }
    Vector2 operator-(const Vector2 &b) const { return Vector2(x - b.x, y - b.y); }
    Vector2 operator-() const { return Vector2(-x, -y); }
    Vector2 operator*(float s) const { return Vector2(x * s, y * s); }
    // Multiplies by a single reciprocal, so results can differ in the last bit from dividing each
    // part; an s of 0 gives infinities or NaN.
    Vector2 operator/(float s) const
    {
        float reciprocal = 1.0f / s;
        return Vector2(x * reciprocal, y * reciprocal);
    }

    Vector2 &operator+=(const Vector2 &b)
    {
        x += b.x;
        y += b.y;
        return *this;
    }
    Vector2 &operator-=(const Vector2 &b)
    {
        x -= b.x;
        y -= b.y;
        return *this;
    }
    Vector2 &operator*=(float s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    Vector2 &operator/=(float s)
    {
        float reciprocal = 1.0f / s;
        x *= reciprocal;
        y *= reciprocal;
        return *this;
    }

    // Dot product, and the z of the cross product.
    float operator*(const Vector2 &b) const { return x * b.x + y * b.y; }
    float operator^(const Vector2 &b) const { return x * b.y - y * b.x; }

    float MagSquared() const { return x * x + y * y; }
    float Mag() const { return std::sqrt(MagSquared()); }

    // A zero vector becomes (0, 1), whereas SetLength leaves it at zero; (3, 4) becomes (0.6,
    // 0.8).
    Vector2 &Normalise()
    {
        float lengthSquared = MagSquared();
        if (lengthSquared > 0.0f) {
            float reciprocal = 1.0f / std::sqrt(lengthSquared);
            x *= reciprocal;
            y *= reciprocal;
        } else {
            Set(0.0f, 1.0f);
        }
        return *this;
    }

    // A vector without length has no direction to stretch: it stays as it
    // is rather than turning into infinities or NaN.
    Vector2 &SetLength(float length)
    {
        float magnitude = Mag();
        if (magnitude > 0.0f) {
            float scale = length / magnitude;
            x *= scale;
            y *= scale;
        }
        return *this;
    }

    bool operator==(const Vector2 &b) const
    {
        // The tolerance is an absolute FLT_EPSILON. For components much larger than 1 this amounts
        // to exact equality, and the test is not transitive: a == b and b == c need not give a ==
        // c.
        return std::fabs(x - b.x) < FLT_EPSILON && std::fabs(y - b.y) < FLT_EPSILON;
    }
    bool operator!=(const Vector2 &b) const { return !(*this == b); }

    // Points at x; the static_assert below backs reading y as element 1.
    float *GetData() { return &x; }
    const float *GetData() const { return &x; }
};

static_assert(sizeof(Vector2) == 2 * sizeof(float), "GetData hands out x and y as one array");

#endif
