#ifndef _included_curve_generator_h
#define _included_curve_generator_h

// Float curves for presentation: a cubic Bezier, a single Bezier curve of
// any degree through its control points, and a smooth piecewise cubic
// through its points.

#include <cstdint>

#include "math/vector3.h"
#include "zorbin/darray.h"

// a at t = 1 and d at t = 0; t is clamped to [0, 1].
float Bezier(float a, float b, float c, float d, float t);
Vector3<float> Bezier(const Vector3<float> &a, const Vector3<float> &b, const Vector3<float> &c,
                      const Vector3<float> &d, float t);

class CurveGenerator
{
public:
    CurveGenerator();
    ~CurveGenerator();

    CurveGenerator(const CurveGenerator &) = delete;
    CurveGenerator &operator=(const CurveGenerator &) = delete;

    void AddPoint(const Vector3<float> &point);

    // Builds the binomial coefficients, exact for up to 13 points.
    void Commit();

    // Coefficient i x t^i x (1 - t)^(degree - i); 0 when there is no
    // coefficient i.
    float Basis(int degree, int i, float t) const;

    Vector3<float> CalculatePoint(float t) const;

private:
    DArray<Vector3<float>> m_points;
    uint32_t *m_coefficients;
    bool m_committed;
};

class SmoothCurveGenerator
{
public:
    SmoothCurveGenerator();
    ~SmoothCurveGenerator();

    SmoothCurveGenerator(const SmoothCurveGenerator &) = delete;
    SmoothCurveGenerator &operator=(const SmoothCurveGenerator &) = delete;

    void AddPoint(const Vector3<float> &point);

    // Drops points closer than 0.1 to the one added before them and builds
    // one tangent per remaining point.
    void Commit();

    // t runs from 0 at the first point towards 1 at the last; outside the
    // curve, and before Commit, the result is (0, 0, 0).
    Vector3<float> CalculatePoint(float t) const;

    int NumPoints() const { return m_points.Size(); }
    const Vector3<float> &GetPoint(int index) const { return m_points.GetData(index); }

private:
    DArray<Vector3<float>> m_points;
    Vector3<float> *m_tangents;
    bool m_committed;
};

#endif
