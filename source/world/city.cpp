#include "world/city.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "misc/language_table.h"
#include "misc/string_utils.h"
#include "world/team.h"
#include "world/world.h"
#include "world/world_message.h"
#include "world/world_phrases.h"
#include "world_seams/app_seam.h"
#include "world_seams/interface_seam.h"

namespace {

// Strikes that kill no more than this make no message.
const int MESSAGE_DEATHS = 1000000;

// A direct-hit message that reports another strike stays a little longer,
// but never more than this.
const int DIRECT_HIT_RENEWAL_SECONDS = 5;
const int DIRECT_HIT_MAX_SECONDS = 15;

// Within this share of the radius from ground zero a strike is a direct hit.
Fixed DirectHitCloseness()
{
    return Fixed::Hundredths(75);
}

// The strike phrase with the dead (in millions, one decimal) and the city's
// name, as the player reads it, filled in.
void FormatStrikeText(const char *phraseId, long long dead, const char *cityName, char *text,
                      size_t textSize)
{
    strncpy(text, WORLD_PHRASE(phraseId), textSize - 1);
    text[textSize - 1] = '\0';

    char millions[32];
    snprintf(millions, sizeof(millions), "%.1f",
             static_cast<double>(static_cast<float>(dead) / 1000000.0f));
    ReplaceWorldFlagString(__FILE__, __LINE__, 'D', millions, text, textSize);

    const char *shownName = g_languageTable ? g_languageTable->LookupCityName(cityName) : cityName;
    ReplaceWorldFlagString(__FILE__, __LINE__, 'C', shownName ? shownName : cityName, text, textSize);
}

// Landmarks the local player may hit, by their index in the world's record.
const char *const s_landmarks[WORLD_NUM_FAMOUS_CITIES] = {
    "WASHINGTON D.C.", "NEW YORK", "SAN FRANCISCO", "MEXICO", "LIMA", "SAO PAOLO",
    "LONDON", "ROME", "BERLIN", "CAIRO", "KINSHASA", "MOSCOW", "LENINGRAD",
    "TOKYO", "HONG KONG", "SHANGHAI"
};

}  // namespace

void City::RecordLandmark(World *world, int attackerTeamId)
{
    if (world->m_myTeamId == -1 || attackerTeamId != world->m_myTeamId) return;
    if (world->IsFriend(m_teamId, attackerTeamId)) return;
    for (int i = 0; i < WORLD_NUM_FAMOUS_CITIES; ++i) {
        if (strcmp(m_name, s_landmarks[i]) == 0) {
            world->RecordCityNuked(i, attackerTeamId);
            return;
        }
    }
}

City::City(const char *name)
    : m_name(CopyString(name)),
      m_country(nullptr),
      m_population(-1),
      m_capital(false),
      m_numStrikes(0),
      m_dead(0)
{
    SetType(TypeCity);
    strcpy(m_bitmapName, "graphics/city.bmp");
    // Not a phrase: the city state's name is shown as it stands.
    AddState("City", Fixed(0), Fixed(0), Fixed(5), Fixed(0), false, -1, 5);
}

City::~City()
{
    delete[] m_name;
    delete[] m_country;
}

bool City::Update()
{
    RecountIncomingNukes();
    return false;
}

bool City::NukeStrike(int attackerTeamId, Fixed intensity, Fixed distance, bool directHitAllowed)
{
    World *world = GetAppSeam().GetWorld();
    if (!world) return false;

    Fixed radius = intensity / Fixed(50);
    if (distance > radius) return false;

    Fixed closeness = Fixed(1) - distance / radius;
    Fixed share = (intensity / Fixed(100)) * Fixed::Hundredths(50);
    int deaths = ((Fixed(m_population) * share) * closeness).IntValue();
    // A city already emptied (or never populated) has nobody to lose.
    if (deaths < 0) deaths = 0;

    m_dead += deaths;
    m_population -= deaths;
    m_numStrikes += 1;

    RecordLandmark(world, attackerTeamId);

    // Each death counts once for the city's owner and once for the attacker:
    // among friends it is collateral damage, otherwise a kill. A city
    // without a team is nobody's friend.
    Team *owner = world->GetTeam(m_teamId);
    if (owner) owner->m_friendlyDeaths += deaths;
    Team *attacker = world->GetTeam(attackerTeamId);
    if (attacker) {
        if (world->IsFriend(m_teamId, attackerTeamId)) attacker->m_collateralDamage += deaths;
        else attacker->m_enemyKills += deaths;
    }

    char text[WORLD_MESSAGE_SIZE];
    if (directHitAllowed && closeness >= DirectHitCloseness()) {
        if (deaths > MESSAGE_DEATHS) {
            WorldMessage *previous = nullptr;
            for (int i = 0; i < world->m_messages.Size(); ++i) {
                WorldMessage *message = world->m_messages.GetData(i);
                if (message->m_messageType == MessageTypeCityHit &&
                    message->m_longitude == m_longitude && message->m_latitude == m_latitude) {
                    previous = message;
                    break;
                }
            }
            if (previous) {
                long long total = static_cast<long long>(previous->m_deaths) + deaths;
                if (total > INT_MAX) total = INT_MAX;
                previous->m_deaths = static_cast<int>(total);
                FormatStrikeText("message_directhit", total, m_name, text, sizeof(text));
                previous->SetMessage(text);
                previous->m_renderFull = true;
                previous->m_timer = Fixed::Min(previous->m_timer + Fixed(DIRECT_HIT_RENEWAL_SECONDS),
                                               Fixed(DIRECT_HIT_MAX_SECONDS));
            } else {
                FormatStrikeText("message_directhit", deaths, m_name, text, sizeof(text));
                world->AddWorldMessage(m_longitude, m_latitude, m_teamId, text, MessageTypeCityHit, true);
                world->m_messages.GetData(world->m_messages.Size() - 1)->m_deaths = deaths;
            }
        }
        return true;
    }

    if (deaths > MESSAGE_DEATHS) {
        FormatStrikeText("message_fallout", deaths, m_name, text, sizeof(text));
        GetInterfaceSeam().ShowMessage(m_longitude.FloatValue(), m_latitude.FloatValue(), m_teamId,
                                       text, false);
    }
    return false;
}

int City::GetEstimatedPopulation(int cityIndex, int numNukes)
{
    World *world = GetAppSeam().GetWorld();
    if (!world || !world->m_cities.ValidIndex(cityIndex)) return -1;

    return EstimatePopulation(world->m_cities.GetData(cityIndex)->m_population, numNukes);
}

int City::EstimatePopulation(int population, int numNukes)
{
    for (int i = 0; i < numNukes && population > 0; ++i) {
        population = static_cast<int>(static_cast<float>(population) * 0.5f);
    }
    return population;
}
