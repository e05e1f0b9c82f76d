/*
 * Checks the curve helpers: the cubic Bezier blend in scalar and vector form, CurveGenerator's
 * Bernstein basis and its rule that points are evaluated only after Commit, and
 * SmoothCurveGenerator's dropping of near points and its range of accepted parameters. Results are
 * compared exactly, so each input is chosen to give values a float holds without rounding.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "math/curve_generator.h"
#include "misc/debug_utils.h"

TEST(Bezier, RunsFromDAtZeroToAAtOneAndClamps)
{
    struct Case {
        float t;
        float expected;
    };
    // The fourth argument is returned at t = 0 and the first at t = 1, and t outside 0 to 1 is
    // clamped. At 0.5 the weights are 1/8, 3/8, 3/8, 1/8: (1 + 6 + 9 + 4) / 8 = 2.5.
    const Case cases[] = {{0.0f, 4.0f}, {1.0f, 1.0f}, {2.0f, 1.0f}, {-1.0f, 4.0f}, {0.5f, 2.5f}};
    for (const Case &c : cases) {
        EXPECT_FLOAT_EQ(Bezier(1.0f, 2.0f, 3.0f, 4.0f, c.t), c.expected) << c.t;
    }
    Vector3f a(1, 0, 0), b(2, 0, 0), c(3, 0, 0), d(4, 0, 1);
    EXPECT_TRUE(Bezier(a, b, c, d, 0.0f) == d);
    EXPECT_TRUE(Bezier(a, b, c, d, 2.0f) == a);
    // Only d has a z component, weighted 1/8 at the midpoint, which gives 0.125.
    EXPECT_TRUE(Bezier(a, b, c, d, 0.5f) == Vector3f(2.5f, 0, 0.125f));
}

TEST(CurveGenerator, CoefficientsAreBinomialUpToThirteenPoints)
{
    CurveGenerator curve;
    for (int i = 0; i < 13; ++i) curve.AddPoint(Vector3f(static_cast<float>(i), 0, 0));
    curve.Commit();
    const int expected[] = {1, 12, 66, 220, 495, 792, 924, 792, 495, 220, 66, 12, 1};
    for (int i = 0; i < 13; ++i) {
        // 0.5^12 scales exactly, so the coefficient comes back whole.
        EXPECT_EQ(curve.Basis(12, i, 0.5f) * 4096.0f, static_cast<float>(expected[i])) << i;
    }
    // Indexes outside 0 to 12 for degree 12 give a basis value of zero instead of failing.
    EXPECT_EQ(curve.Basis(12, 13, 0.5f), 0.0f);
    EXPECT_EQ(curve.Basis(12, -1, 0.5f), 0.0f);
}

TEST(CurveGenerator, CalculatesOnlyWhenCommitted)
{
    // Without a log file the warning goes to standard error.
    ASSERT_STREQ(GetLogFile(), "");
    testing::internal::CaptureStderr();

    CurveGenerator curve;
    curve.AddPoint(Vector3f(0, 0, 0));
    curve.AddPoint(Vector3f(1, 1, 0));
    curve.AddPoint(Vector3f(2, 0, 0));
    EXPECT_TRUE(curve.CalculatePoint(0.5f) == Vector3f());

    curve.Commit();
    EXPECT_TRUE(curve.CalculatePoint(0.0f) == Vector3f(0, 0, 0));
    // Quadratic weights at 0.5 are 1/4, 1/2 and 1/4, giving x = 0.5 + 0.5 = 1 and y = 0.5.
    EXPECT_TRUE(curve.CalculatePoint(0.5f) == Vector3f(1, 0.5f, 0));
    EXPECT_TRUE(curve.CalculatePoint(1.0f) == Vector3f(2, 0, 0));

    // Adding a point undoes the commit, so the next call returns zero with the second warning.
    curve.AddPoint(Vector3f(3, 0, 0));
    EXPECT_TRUE(curve.CalculatePoint(0.5f) == Vector3f());

    const std::string warning = "CurveGenerator warning : Tried to Calculate Point, but curve is not committed\n";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), warning + warning);
}

TEST(SmoothCurveGenerator, DropsClosePointsAndPassesThroughTheRest)
{
    SmoothCurveGenerator curve;
    curve.AddPoint(Vector3f(0.05f, 0, 0));    // closer than 0.1 to the origin
    curve.AddPoint(Vector3f(1, 0, 0));
    curve.AddPoint(Vector3f(1.05f, 0, 0));    // closer than 0.1 to the point before
    curve.AddPoint(Vector3f(2, 0, 0));
    EXPECT_TRUE(curve.CalculatePoint(0.0f) == Vector3f());

    curve.Commit();
    ASSERT_EQ(curve.NumPoints(), 2);
    EXPECT_TRUE(curve.GetPoint(0) == Vector3f(1, 0, 0));
    EXPECT_TRUE(curve.GetPoint(1) == Vector3f(2, 0, 0));

    EXPECT_TRUE(curve.CalculatePoint(0.0f) == Vector3f(1, 0, 0));
    // The first tangent is zero, the second 0.4 along the incoming unit
    // direction: 1/8 + 3/8 + 1.6 * 3/8 + 2/8.
    EXPECT_TRUE(curve.CalculatePoint(0.5f) == Vector3f(1.35f, 0, 0));

    // t = 1 itself already lies outside the accepted range, as do negative values, huge values and
    // NaN, and each of them returns the zero vector.
    const float outside[] = {1.0f, 2.0f, -5.0f, 1e30f, std::numeric_limits<float>::quiet_NaN()};
    for (float t : outside) {
        EXPECT_TRUE(curve.CalculatePoint(t) == Vector3f()) << t;
    }

    curve.AddPoint(Vector3f(3, 0, 0));
    EXPECT_TRUE(curve.CalculatePoint(0.0f) == Vector3f());
}

TEST(SmoothCurveGenerator, OnePointGivesTheOrigin)
{
    SmoothCurveGenerator curve;
    curve.AddPoint(Vector3f(5, 5, 5));
    curve.Commit();
    // A single committed point still yields the zero vector; with three points t = 1 is rejected
    // and t = 0.5 lands on the middle point.
    EXPECT_TRUE(curve.CalculatePoint(0.0f) == Vector3f());

    SmoothCurveGenerator three;
    three.AddPoint(Vector3f(1, 0, 0));
    three.AddPoint(Vector3f(2, 0, 0));
    three.AddPoint(Vector3f(3, 0, 0));
    three.Commit();
    EXPECT_TRUE(three.CalculatePoint(1.0f) == Vector3f());
    EXPECT_TRUE(three.CalculatePoint(0.5f) == Vector3f(2, 0, 0));
}
