'use strict';

// The city list: GeoNames places grouped into cities, joined to the
// territories through the country table.

const { inTerritoryArea, NO_TERRITORY } = require('./countries');

// Places that are parts, ruins or former seats of another place.
const SKIPPED_FEATURES = new Set(['PPLX', 'PPLH', 'PPLQ', 'PPLW', 'PPLCH', 'PPLR', 'STLMT']);

// A place within this many degrees of a larger city is counted as part of
// it (suburbs, boroughs, twin towns).
const MERGE_RADIUS = 0.5;

// Capitals of at least this many people stand on their own and carry the
// capital flag; smaller capitals are treated as any other place.
const CAPITAL_MIN_POPULATION = 100000;

// Cities of fewer people (after merging) are left out, capitals excepted.
const MIN_POPULATION = 250000;

// The landmarks of the game, by GeoNames id, with the spelling the game
// compares against. They stand on their own like capitals.
const LANDMARKS = new Map([
  [4140963, 'Washington D.C.'],
  [5128581, 'New York'],
  [5391959, 'San Francisco'],
  [3530597, 'Mexico'],
  [3936456, 'Lima'],
  [3448439, 'Sao Paolo'],
  [2643743, 'London'],
  [3169070, 'Rome'],
  [2950159, 'Berlin'],
  [360630, 'Cairo'],
  [2314302, 'Kinshasa'],
  [524901, 'Moscow'],
  [498817, 'Leningrad'],
  [1850147, 'Tokyo'],
  [1819729, 'Hong Kong'],
  [1796236, 'Shanghai'],
]);

// Letters that do not fall apart into a base letter and accents.
const TRANSLITERATION = {
  'ß': 'ss', 'ø': 'o', 'Ø': 'O', 'đ': 'd', 'Đ': 'D', 'ł': 'l', 'Ł': 'L', 'ı': 'i',
  'æ': 'ae', 'Æ': 'AE', 'œ': 'oe', 'Œ': 'OE', 'ð': 'd', 'Ð': 'D', 'þ': 'th', 'Þ': 'Th',
  'ə': 'e', 'Ə': 'E', 'ħ': 'h', 'Ħ': 'H', '‘': "'", '’': "'", 'ʼ': "'", 'ʻ': "'", '`': "'",
  '–': '-', '—': '-',
};

// The name in printable ASCII without '#' (the data files' comment mark),
// at most 40 characters; null when nothing is left.
function asciiName(name) {
  let out = '';
  for (const ch of name.normalize('NFD')) {
    const code = ch.codePointAt(0);
    if (code >= 0x300 && code <= 0x36f) continue;      // combining accents
    if (TRANSLITERATION[ch] !== undefined) out += TRANSLITERATION[ch];
    else if (code >= 0x20 && code <= 0x7e && ch !== '#') out += ch;
  }
  out = out.replace(/\s+/g, ' ').trim();
  if (out.length > 40) out = out.slice(0, 40).trim();
  return out.length > 0 ? out : null;
}

function distance2(a, b) {
  const dx = a.lon - b.lon;
  const dy = a.lat - b.lat;
  return dx * dx + dy * dy;
}

// GeoNames places -> cities: { name, country, lon, lat, population,
// capital, territory, id, landmark }, largest first.
function buildCities(places, table) {
  const candidates = [];
  for (const place of places) {
    if (SKIPPED_FEATURES.has(place.featureCode)) continue;
    const row = table.forCity(place.country);
    if (!row || row.territory === NO_TERRITORY) continue;
    const [lon, lat] = place.loc.coordinates;
    if (!inTerritoryArea(row.territory, lon, lat)) continue;
    const name = LANDMARKS.get(place.cityId) || asciiName(place.name);
    if (!name) continue;
    candidates.push({
      id: place.cityId,
      name,
      country: row.name,
      territory: row.territory,
      lon,
      lat,
      ownPopulation: place.population,
      landmark: LANDMARKS.has(place.cityId),
      capital: place.featureCode === 'PPLC' && place.population >= CAPITAL_MIN_POPULATION,
    });
  }
  candidates.sort((a, b) => b.ownPopulation - a.ownPopulation || a.id - b.id);
  const found = candidates.filter((c) => c.landmark).length;
  if (found !== LANDMARKS.size) throw new Error(`only ${found} of ${LANDMARKS.size} landmarks found`);

  // Centres, largest first; a bucket grid keeps the search local.
  const bucket = (lon, lat) => `${Math.floor(lon / MERGE_RADIUS)},${Math.floor(lat / MERGE_RADIUS)}`;
  const buckets = new Map();
  const nearbyCentres = (c) => {
    const bx = Math.floor(c.lon / MERGE_RADIUS);
    const by = Math.floor(c.lat / MERGE_RADIUS);
    const found = [];
    for (let dy = -1; dy <= 1; ++dy) {
      for (let dx = -1; dx <= 1; ++dx) {
        const list = buckets.get(`${bx + dx},${by + dy}`);
        if (list) found.push(...list);
      }
    }
    return found.filter((centre) => distance2(c, centre) <= MERGE_RADIUS * MERGE_RADIUS);
  };
  const centres = [];
  const members = [];
  for (const c of candidates) {
    const near = nearbyCentres(c);
    if (c.landmark || c.capital || near.length === 0) {
      c.order = centres.length;
      c.population = c.ownPopulation;
      centres.push(c);
      const key = bucket(c.lon, c.lat);
      if (!buckets.has(key)) buckets.set(key, []);
      buckets.get(key).push(c);
    } else {
      members.push(c);
    }
  }
  // Every other place joins the nearest centre of its own territory, the
  // earlier centre on a tie; one with no such centre near is dropped.
  for (const c of members) {
    let best = null;
    for (const centre of nearbyCentres(c)) {
      if (centre.territory !== c.territory) continue;
      const d = distance2(c, centre);
      if (!best || d < best.d || (d === best.d && centre.order < best.centre.order)) best = { centre, d };
    }
    if (best) best.centre.population += c.ownPopulation;
  }

  const cities = centres.filter((c) => c.capital || c.landmark || c.population >= MIN_POPULATION);
  cities.sort((a, b) => b.population - a.population || a.id - b.id);

  // The game knows a landmark by its name alone: another city of the same
  // name takes its country as well ("London, Canada").
  const landmarkNames = new Set([...LANDMARKS.values()].map((name) => name.toUpperCase()));
  for (const c of cities) {
    if (!c.landmark && landmarkNames.has(c.name.toUpperCase())) {
      c.name = `${c.name}, ${c.country}`.slice(0, 40);
    }
  }
  return cities;
}

function formatCityLine(city) {
  const lon = city.lon.toFixed(6);
  const lat = city.lat.toFixed(6);
  return `${city.name.padEnd(40)} ${city.country.padEnd(40)} ${lon.padEnd(13)} ${lat.padEnd(13)} ` +
    `${String(city.population).padEnd(13)} ${city.capital ? 1 : 0}`;
}

module.exports = { buildCities, formatCityLine, LANDMARKS, asciiName };
