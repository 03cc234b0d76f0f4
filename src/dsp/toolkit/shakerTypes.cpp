/*
 * Holds the constants of 23 shakers in one table that is built while compiling and indexed by type
 * number. An entry's place is its number, from Maraca at 0 to TBamboo at 22, so inserting one in
 * the middle renumbers those after it. Fields that an entry leaves out take the defaults of
 * ShakerType: the kShake action, a tuningStep of 1.015, weights that are kept and a shape of 1, 0,
 * -1. The header must stay included, since its extern declaration is what gives the constexpr
 * table external linkage.
 */
#include "dsp/toolkit/shakerTypes.h"

#include <algorithm>

namespace vornic::toolkit {

namespace {

using enum ShakerType::Action;
using Resonance = ShakerType::Resonance;

/// A mug with a coin in it, of whose resonances the first few sound.
constexpr ShakerType mug(std::string_view name, int sounding, std::array<Resonance, 3> coin)
{
    // The four resonances listed here belong to every mug and are always counted, so sounding adds
    // 0 to 3 of the coin's own to a count of 4. PennyMug passes 3 and counts 7; NextMug passes 0
    // and counts 4. A value above 3 would count a slot that no coin fills. The initializers have
    // to follow the order in which ShakerType declares its fields.
    ShakerType type{
        .name = name,
        .objects = 3,
        .soundDecay = 0.97,
        .systemDecay = 0.9995,
        .decayScale = 0.95,
        .baseGain = 0.8,
        .keepsWeights = false,
        .count = 4 + sounding,
        .resonances =
            {{{2123, 0.997}, {4518, 0.997, 0.8}, {8856, 0.997, 0.6}, {10753, 0.997, 0.4}}},
    };
    // All three coin resonances go into slots 4 to 6, even those beyond count, and slot 7 keeps
    // its default. The order of the coin's list therefore decides which of them sound: QuartMug
    // passes 2, so its count of 6 takes in 1708 and 8863 Hz and leaves out 9045 Hz. The empty list
    // of NextMug copies three resonances of frequency 0, which lie past its count of 4.
    std::ranges::copy(coin, type.resonances.begin() + 4);
    // Each of the seven mugs gets its own copy, so changing a constant above changes them all.
    return type;
}

}  // namespace

// clang-format off
constexpr std::array<ShakerType, 23> kShakerTypes = {{
    {.name = "Maraca", .objects = 25, .soundDecay = 0.95, .systemDecay = 0.999,
     .decayScale = 0.9, .baseGain = 20, .shape = {1, -1, 0},
     .count = 1, .resonances = {{{3200, 0.96}}}},

    {.name = "Cabasa", .objects = 512, .soundDecay = 0.96, .systemDecay = 0.997,
     .decayScale = 0.97, .baseGain = 40, .shape = {1, -1, 0},
     .count = 1, .resonances = {{{3000, 0.7}}}},

    {.name = "Sekere", .objects = 64, .soundDecay = 0.96, .systemDecay = 0.999,
     .decayScale = 0.94, .baseGain = 20, .tuningStep = 1.008,
     .count = 1, .resonances = {{{5500, 0.6}}}},

    {.name = "Guiro", .action = kScrape, .objects = 128, .soundDecay = 0.95, .systemDecay = 1,
     .decayScale = 1, .baseGain = 10,
     .count = 2, .resonances = {{{2500, 0.97}, {4000, 0.97}}}},

    {.name = "Waterdrp", .action = kDrip, .objects = 10, .soundDecay = 0.95, .systemDecay = 0.996,
     .decayScale = 0.8, .baseGain = 1, .shape = {1, 0, 0},
     .count = 3, .resonances = {{{450, 0.9985, 1, 0.2}, {450, 0.9985, 1, 0.2},
                                 {450, 0.9985, 1, 0.2}}}},

    {.name = "Bamboo", .objects = 1.25, .soundDecay = 0.95, .systemDecay = 0.9999,
     .decayScale = 0.7, .baseGain = 2, .shape = {1, 0, 0},
     .count = 3, .resonances = {{{2800, 0.995, 1, 0.2}, {2240, 0.995, 1, 0.2},
                                 {3360, 0.995, 1, 0.2}}}},

    {.name = "Tambourn", .objects = 32, .soundDecay = 0.95, .systemDecay = 0.9985,
     .decayScale = 0.95, .baseGain = 5, .tuningStep = 1.008,
     .count = 3, .resonances = {{{2300, 0.96, 0.1}, {5600, 0.99, 0.8, 0.05},
                                 {8100, 0.99, 1, 0.05}}}},

    {.name = "Sleighbl", .objects = 32, .soundDecay = 0.97, .systemDecay = 0.9994,
     .decayScale = 0.9, .baseGain = 1, .tuningStep = 1.008,
     .count = 5, .resonances = {{{2500, 0.99, 1, 0.03}, {5300, 0.99, 1, 0.03},
                                 {6500, 0.99, 1, 0.03}, {8300, 0.99, 0.5, 0.03},
                                 {9800, 0.99, 0.3, 0.03}}}},

    {.name = "Stix1", .objects = 2, .soundDecay = 0.96, .systemDecay = 0.998,
     .decayScale = 0.96, .baseGain = 30,
     .count = 1, .resonances = {{{5500, 0.6}}}},

    {.name = "Crunch1", .objects = 7, .soundDecay = 0.95, .systemDecay = 0.99806,
     .decayScale = 0.96, .baseGain = 20, .shape = {1, -1, 0},
     .count = 1, .resonances = {{{800, 0.95}}}},

    {.name = "Wrench", .action = kScrape, .objects = 128, .soundDecay = 0.95, .systemDecay = 1,
     .decayScale = 0.98, .baseGain = 5,
     .count = 2, .resonances = {{{3200, 0.99}, {8000, 0.992}}}},

    {.name = "SandPapr", .objects = 128, .soundDecay = 0.999, .systemDecay = 0.999,
     .decayScale = 0.97, .baseGain = 0.5,
     .count = 1, .resonances = {{{4500, 0.6}}}},

    {.name = "CokeCan", .objects = 48, .soundDecay = 0.97, .systemDecay = 0.999,
     .decayScale = 0.95, .baseGain = 0.8,
     .count = 5, .resonances = {{{370, 0.99}, {1025, 0.992, 1.8}, {1424, 0.992, 1.8},
                                 {2149, 0.992, 1.8}, {3596, 0.992, 1.8}}}},

    mug("NextMug",  0, {}),
    mug("PennyMug", 3, {{{11000, 0.999},      {5200, 0.999, 0.8},   {3835, 0.999, 0.5}}}),
    mug("NicklMug", 2, {{{5583, 0.9992},      {9255, 0.9992, 0.8},  {9805, 0.9992, 0.5}}}),
    mug("DimeMug",  2, {{{4450, 0.9993},      {4974, 0.9993, 0.8},  {9945, 0.9993, 0.5}}}),
    mug("QuartMug", 2, {{{1708, 0.9995, 1.3}, {8863, 0.9995},       {9045, 0.9995, 0.8}}}),
    mug("FrancMug", 2, {{{5583, 0.9995, 0.7}, {11010, 0.9995, 0.4}, {1917, 0.9995, 0.3}}}),
    mug("PesoMug",  2, {{{7250, 0.9996},      {8150, 0.9996, 1.2},  {10060, 0.9996, 0.7}}}),

    {.name = "BigRocks", .objects = 23, .soundDecay = 0.98, .systemDecay = 0.9965,
     .decayScale = 0.95, .baseGain = 20,
     .count = 1, .resonances = {{{6460, 0.932, 1, 0.11}}}},

    {.name = "LitlRoks", .objects = 1600, .soundDecay = 0.98, .systemDecay = 0.99586,
     .decayScale = 0.95, .baseGain = 20,
     .count = 1, .resonances = {{{9000, 0.843, 1, 0.18}}}},

    {.name = "TBamboo", .action = kChime, .objects = 1.25, .soundDecay = 0.95,
     .systemDecay = 0.9999, .decayScale = 0.7, .baseGain = 1,
     .count = 7, .resonances = {{{1046.6, 0.996}, {1174.8, 0.996}, {1397, 0.996}, {1568, 0.996},
                                 {1760, 0.996}, {2093.3, 0.996}, {2350, 0.996}}}},
}};
// clang-format on

}  // namespace vornic::toolkit
