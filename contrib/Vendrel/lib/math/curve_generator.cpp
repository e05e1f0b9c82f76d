/*
 * Evaluates float curves for presentation: cubic Bezier blends of four values, a single Bezier
 * curve of any degree whose binomial coefficients Commit builds, and a smooth piecewise cubic
 * whose tangents Commit derives from the points. For both generators, AddPoint drops the committed
 * data. Commit must run after the last AddPoint before CalculatePoint returns anything but the
 * zero vector.
 */
#include "math/curve_generator.h"

#include <cmath>

#include "misc/debug_utils.h"

namespace {

float Clamp01(float v)
{
    if (v < 0.0f) return 0.0f;
    if (v > 1.0f) return 1.0f;
    return v;
}

// Repeated multiplication; an exponent of 0 or less gives 1, which makes 0 to the power 0 equal 1
// in Basis.
float Power(float base, int exponent)
{
    float result = 1.0f;
    for (int i = 0; i < exponent; ++i) result *= base;
    return result;
}

} // namespace

float Bezier(float a, float b, float c, float d, float t)
{
    t = Clamp01(t);
    float s = 1.0f - t;
    // Cubes are taken in double and the sum converted once. t = 0 gives d, t = 1 gives a, and t =
    // 0.5 gives (a + 3b + 3c + d) / 8.
    double t3 = static_cast<double>(t) * t * t;
    double s3 = static_cast<double>(s) * s * s;
    return static_cast<float>(a * t3 + 3.0f * b * t * t * s + 3.0f * c * t * s * s + d * s3);
}

Vector3<float> Bezier(const Vector3<float> &a, const Vector3<float> &b, const Vector3<float> &c,
                      const Vector3<float> &d, float t)
{
    t = Clamp01(t);
    float s = 1.0f - t;
    float t3 = static_cast<float>(static_cast<double>(t) * t * t);
    float s3 = static_cast<float>(static_cast<double>(s) * s * s);
    return a * t3 + b * (3.0f * t * t * s) + c * (3.0f * t * s * s) + d * s3;
}

// --- CurveGenerator ------------------------------------------------------------

CurveGenerator::CurveGenerator() : m_points(1), m_coefficients(nullptr), m_committed(false) {}

CurveGenerator::~CurveGenerator()
{
    delete[] m_coefficients;
}

void CurveGenerator::AddPoint(const Vector3<float> &point)
{
    m_committed = false;
    delete[] m_coefficients;
    m_coefficients = nullptr;
    m_points.PutData(point);
}

void CurveGenerator::Commit()
{
    m_committed = true;
    delete[] m_coefficients;
    int n = m_points.Size();
    // At least one slot is allocated, so an empty curve still gets an array.
    m_coefficients = new uint32_t[n > 0 ? n : 1];
    for (int j = 0; j < n; ++j) {
        // Unsigned so that curves beyond 13 points wrap instead of being
        // undefined.
        uint32_t coefficient = 1;
        // Coefficient j is C(n-1, j): the product of j+1 through n-1, divided in turn by n-1-j
        // down to 2. For n = 4 and j = 1, the product is 3 * 2 = 6, and dividing by 2 gives 3.
        for (int k = n - 1; k > j; --k) coefficient *= static_cast<uint32_t>(k);
        for (int k = n - 1 - j; k >= 2; --k) coefficient /= static_cast<uint32_t>(k);
        m_coefficients[j] = coefficient;
    }
}

float CurveGenerator::Basis(int degree, int i, float t) const
{
    // Before Commit, or for an index outside the points, the weight is 0.
    if (!m_coefficients || i < 0 || i >= m_points.Size()) return 0.0f;
    return static_cast<float>(m_coefficients[i]) * Power(t, i) * Power(1.0f - t, degree - i);
}

Vector3<float> CurveGenerator::CalculatePoint(float t) const
{
    if (!m_committed) {
        LogWrite("CurveGenerator warning : Tried to Calculate Point, but curve is not committed\n");
        return Vector3<float>();
    }
    int n = m_points.Size();
    Vector3<float> result;
    for (int i = 0; i < n; ++i) {
        // Bernstein weights of degree n - 1: t = 0 weighs only the first point and t = 1 only the
        // last.
        result += m_points.GetData(i) * Basis(n - 1, i, t);
    }
    return result;
}

// --- SmoothCurveGenerator -----------------------------------------------------

SmoothCurveGenerator::SmoothCurveGenerator() : m_points(1), m_tangents(nullptr), m_committed(false) {}

SmoothCurveGenerator::~SmoothCurveGenerator()
{
    delete[] m_tangents;
}

void SmoothCurveGenerator::AddPoint(const Vector3<float> &point)
{
    m_committed = false;
    delete[] m_tangents;
    m_tangents = nullptr;
    m_points.PutData(point);
}

void SmoothCurveGenerator::Commit()
{
    m_committed = true;
    delete[] m_tangents;
    m_tangents = nullptr;

    // Each point is measured against the point added before it, dropped or
    // not; the survivors are packed into one consecutive run so that the
    // tangents and the evaluation can walk them by index.
    int added = m_points.Size();
    Vector3<float> *kept = new Vector3<float>[added > 0 ? added : 1];
    int n = 0;
    Vector3<float> previous;
    for (int i = 0; i < added; ++i) {
        const Vector3<float> &point = m_points.GetData(i);
        // The first point is compared against the origin, so a first point within 0.1 of it is
        // dropped.
        if ((point - previous).Mag() >= 0.1f) kept[n++] = point;
        previous = point;
    }
    m_points.Empty();
    for (int i = 0; i < n; ++i) m_points.PutData(kept[i]);
    delete[] kept;

    m_tangents = new Vector3<float>[n > 0 ? n : 1];
    const Vector3<float> origin;
    previous = origin;
    for (int i = 0; i < n; ++i) {
        const Vector3<float> &point = m_points.GetData(i);
        Vector3<float> in = point - previous;
        float inLengthSquared = in.MagSquared();
        Vector3<float> direction = in;
        direction.Normalise();
        if (i + 1 < n) {
            Vector3<float> out = m_points.GetData(i + 1) - point;
            out.Normalise();
            // An interior tangent points along the mean of the unit directions in and out; the
            // last point keeps its incoming direction.
            direction = (direction + out) * 0.5f;
        }
        // The length is 0.4 of the distance from the previous point, so a chord of 5 gives 2.0. It
        // is 0 for the first point and for any point whose predecessor equals the origin.
        float length = previous == origin ? 0.0f : 0.4f * std::sqrt(inLengthSquared);
        m_tangents[i] = direction * length;
        previous = point;
    }
}

Vector3<float> SmoothCurveGenerator::CalculatePoint(float t) const
{
    int n = m_points.Size();
    if (!m_committed || !m_tangents || n < 2) return Vector3<float>();

    float segment = 1.0f / static_cast<float>(n - 1);
    float scaled = t / segment;
    // The truncation below must stay in the int range (and t may be NaN).
    if (!(scaled > -1.0f && scaled < static_cast<float>(n - 1))) return Vector3<float>();
    int k = static_cast<int>(scaled);
    if (k + 1 >= n) return Vector3<float>();

    float v = Clamp01((t - k * segment) / segment);
    float s = Clamp01(1.0f - v);
    float s3 = static_cast<float>(static_cast<double>(s) * s * s);
    float v3 = static_cast<float>(static_cast<double>(v) * v * v);

    const Vector3<float> &p0 = m_points.GetData(k);
    const Vector3<float> &p1 = m_points.GetData(k + 1);
    const Vector3<float> &t0 = m_tangents[k];
    const Vector3<float> &t1 = m_tangents[k + 1];
    // Each segment is a cubic Bezier from p0 to p1, with inner controls p0 + t0 and p1 - t1.
    return p0 * s3 + (p0 + t0) * (3.0f * s * s * v) + (p1 - t1) * (3.0f * s * v * v) + p1 * v3;
}
