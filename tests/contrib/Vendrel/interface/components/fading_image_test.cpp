/*
 * Checks that a FadingImage driven by the fake interface clock fades in and out over half a second
 * each way, where the state flips on the first update past half a second and the colour settles
 * one update later.
 */
#include "interface/components/fading_image.h"

#include <gtest/gtest.h>

#include "interface/components/interface_clock.h"
#include "../interface_fixture.h"

namespace {

TEST(FadingImageTest, FadesOverHalfASecondEachWay)
{
    // Setting the time before installing the clock makes every advance below an exact offset from
    // 50 seconds.
    FakeNow() = 50.0;
    SetInterfaceClock(FakeClock);
    FadingImage image(nullptr);
    EXPECT_EQ(image.m_state, FADING_IMAGE_HIDDEN);
    EXPECT_EQ(image.m_colour, Colour(0, 0, 0, 255));

    struct Step { double advance; int state; Colour colour; };
    image.SetState(FADING_IMAGE_FADING_IN);
    // Alpha follows the time in the state. 0.25 s of 0.5 gives 127. At 0.55 s the state becomes
    // SHOWN but the colour keeps its last value until the next update writes opaque white.
    const Step fadeIn[] = {
        {0.0, FADING_IMAGE_FADING_IN, Colour(255, 255, 255, 0)},
        {0.25, FADING_IMAGE_FADING_IN, Colour(255, 255, 255, 127)},
        {0.3, FADING_IMAGE_SHOWN, Colour(255, 255, 255, 127)},   // the step that changes state
        {0.1, FADING_IMAGE_SHOWN, Colour(255, 255, 255, 255)},
    };
    for (const Step &step : fadeIn) {
        FakeNow() += step.advance;
        image.Update();
        EXPECT_EQ(image.m_state, step.state) << FakeNow();
        EXPECT_EQ(image.m_colour, step.colour) << FakeNow();
    }
    EXPECT_NEAR(image.GetTimeInState(), 0.1f, 0.001f) << "the clock restarts with the new state";

    // FADING_OUT starts from opaque white at once.
    image.SetState(FADING_IMAGE_FADING_OUT);
    EXPECT_EQ(image.m_colour, Colour(255, 255, 255, 255));
    FakeNow() += 0.25;
    image.Update();
    EXPECT_EQ(image.m_colour, Colour(255, 255, 255, 127));
    FakeNow() += 0.5;
    image.Update();
    EXPECT_EQ(image.m_state, FADING_IMAGE_HIDDEN);
    // HIDDEN means opaque black, written only on the update after the state changes.
    image.Update();
    EXPECT_EQ(image.m_colour, Colour(0, 0, 0, 255));
    // Clearing the clock keeps this test's fake time out of later tests.
    SetInterfaceClock(nullptr);
}

}  // namespace
