#include "world/explosion.h"

#include <cstring>

#include "world/object_drawing.h"
#include "world/world.h"
#include "world_seams/app_seam.h"
#include "world_seams/draw_seam.h"

namespace {

// Intensity lost per second of game time, whatever the blast.
Fixed FadePerSecond()
{
    return Fixed(0.2);
}

// A fading blast never drops below this share of its alpha.
const float MIN_ALPHA_SHARE = 0.7f;

}  // namespace

Explosion::Explosion()
    : m_initialIntensity(-1),
      m_intensity(0),
      m_underWater(false),
      m_targetTeamId(-1)
{
    SetType(TypeExplosion);
    strcpy(m_bitmapName, "graphics/explosion.bmp");
}

bool Explosion::IsActionable()
{
    return false;
}

bool Explosion::Update()
{
    World *world = GetAppSeam().GetWorld();
    if (m_initialIntensity == Fixed(-1)) m_initialIntensity = m_intensity;
    m_intensity -= (FadePerSecond() * Fixed(0.1)) * world->GetTimeScaleFactor();
    return m_intensity.DoubleValue() < Fixed::TOLERANCE;
}

void Explosion::Render()
{
    World *world = GetAppSeam().GetWorld();
    if (!world) return;

    Colour colour = m_underWater ? Colour(50, 50, 100, 150) : Colour(255, 255, 255, 230);
    if (m_initialIntensity != Fixed(-1) && m_initialIntensity > Fixed(0)) {
        float share = (m_intensity / m_initialIntensity).FloatValue();
        if (share < MIN_ALPHA_SHARE) share = MIN_ALPHA_SHARE;
        if (share > 1.0f) share = 1.0f;
        colour.m_a = static_cast<unsigned char>(static_cast<int>(colour.m_a * share));
    }

    // The size follows the fade between ticks. Just before the last tick the
    // predicted intensity can fall below zero: a negative size would draw
    // the picture flipped and growing again.
    Fixed faded = m_intensity - (FadePerSecond() * Fixed(PredictionTime())) * world->GetTimeScaleFactor();
    Fixed size = (faded / Fixed(20)) / world->GetUnitScaleFactor();
    if (!(size > Fixed(0))) return;

    float s = size.FloatValue();
    GetDrawSeam().Blit(m_bitmapName, (m_longitude - size).FloatValue(),
                       (m_latitude - size).FloatValue(), 2.0f * s, 2.0f * s, colour);
}
