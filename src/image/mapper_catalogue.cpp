/*
 * Gives the descriptive line for a mapper number. The known numbers are written as a sparse list
 * of pairs, which is spread at compile time over a 256-entry table indexed by the number itself. A
 * lookup is then one range test and one array read, with no search and no set-up call needed
 * before it. Numbers the list skips and numbers outside the table give the same empty view, so a
 * caller cannot tell the two apart.
 */
#include "image/mapper_catalogue.h"

#include <array>
#include <utility>

namespace quarvo {
namespace {

// Each text pads its first part to 22 columns so that the second part lines up from row to row.
// The order of the entries does not matter, since each is placed by its number, but of two entries
// with the same number the later one wins.
constexpr std::pair<int, std::string_view> kKnownMappers[] = {
    {0, "-                     16/32kB ROM + 8kB VROM games"},
    {1, "Nintendo MMC1         many games"},
    {2, "UNROM                 many older games, some hacked games, no VROM"},
    {3, "CNROM                 most 16/32kB ROM + >8kB VROM games"},
    {4, "Nintendo MMC3         many newer games, some hacked games"},
    {5, "Nintendo MMC5         some newer games, many Koei games"},
    {6, "FFE F4xxx             F4xxx FFE-hacked games"},
    {7, "AOROM                 many Rare Ltd. games"},
    {8, "FFE F3xxx             F3xxx FFE-hacked games"},
    {9, "Nintendo MMC2         Punch-Out"},
    {10, "Nintendo MMC4         Punch-Out Shouhinban, Fire Emblem, Family War"},
    {11, "Color Dreams          all Color Dreams games"},
    {12, "FFE F6xxx             F6xxx FFE-hacked games"},
    {15, "100-in-1 chip         100-in-1 cartridge, some hacked games"},
    {16, "Bandai chip           Dragonball and Knight Gundam series"},
    {17, "FFE F8xxx             F8xxx FFE-hacked games"},
    {18, "Jaleco SS8806         Jaleco sports games"},
    {19, "Namco 106             some Namco games"},
    {20, "Nintendo DiskSystem   DiskSystem games"},
    {21, "Konami VRC2/4-A       Ganbare Goemon Gaiden 2, Wai Wai World 2"},
    {22, "Konami VRC2 Shift     Twinbee 2(J), TwinBee 3"},
    {23, "Konami VRC2/4-B       WaiWaiWorld, Getsufuu Maden, Contra (J)"},
    {24, "Konami VRC6-A         Akumajou Dracula 3"},
    {25, "Konami VRC2/4-C       Gradius 2, Ganbare Goemon Gaiden, Baseball"},
    {26, "Konami VRC6-B         Mouryou Senki Madara, EsperDream"},
    {32, "Irem G-101            Image Fight(J), Parman"},
    {33, "Taito TC190/TC035     Power Blazer, Don Doko Don 1&2, Bubble Bobble 2"},
    {34, "Nina-001              Impossible Mission 2, Deadly Towers, AVE games"},
    {48, "Taito TC190V          FlintStone"},
    {64, "Tengen Rambo-1        Klax, Shinobi, Skull & Crossbones"},
    {65, "Irem H3001            Aisenshi no Oshiete, Daiku no Gensan, Parman 2"},
    {66, "GNROM (74161/32)      Yokai Club, Dragonball, Bio Warrior Dan"},
    {67, "Sunsoft 3             Fantasy Zone 2"},
    {68, "Sunsoft 4             Afterburner 2"},
    {69, "Sunsoft 5 (FME-7)     Batman: Return of the Joker, Batman 1&2 (J)"},
    {70, "74161/32 Bandai       Saint Seiya, Kamen Rider Club"},
    {71, "Camerica              FireHawk"},
    {72, "74161/32 Jaleco #0    Moe Pro Tennis, Pinball Quest"},
    {73, "Konami VRC3           Salamander"},
    {74, "Taiwan MMC3 variant   Youcha Kai Maru 3 (hacked)"},
    {75, "Jaleco SS8805 / VRC1  Moe Jr Basketball 2 by 2, Goemon 1 (J)"},
    {76, "Namco 108/109         Megami Tenshi 1"},
    {77, "74161/32 Irem         Napoleon Senki"},
    {78, "74161/32              Holy Diver"},
    {79, "AVE                   Sachen & American Video Entertainment games"},
    {80, "Taito X1-005          Demon Sword (J)"},
    {81, "Taito C075            ???"},
    {82, "Taito X1-17           Kyukyoku Harikiri Stadium"},
    {83, "Cony                  Garou Densetsu"},
    {84, "Pasofami              Pasofami converted games"},
    {85, "Konami VRC7           Lagrange Point, Tiny Toon Adventures 2 (J)"},
    {86, "74161/32 Jaleco #2    Moe Pro Baseball, has soundchip"},
    {87, "74161/32              Hyper Olympic, has custom control device"},
    {88, "Namco 118             Devil Man"},
    {89, "74161/32              Mito Koumon"},
    {90, "HK-TK2                Tekken 2"},
    {91, "HK-SF3                Street Fighter 3"},
    {92, "74161/32 Jaleco #1    Moe Pro Soccer, Moe Pro Baseball 88"},
    {93, "74161/32              Fantasy Zone"},
    {100, "Buggy Nesticle MMC3   games hacked for Nesticle"},
};

constexpr std::array<std::string_view, 256> buildCatalogue() {
  // Every entry starts as an empty view, which is what a number missing from the list, such as 13,
  // keeps.
  std::array<std::string_view, 256> table{};
  // A number outside 0-255 in the list would stop the build, because an out-of-range index is not
  // allowed in constant evaluation.
  for (const auto& [number, text] : kKnownMappers) table[number] = text;
  return table;
}

// The views point at string literals, which last for the whole run, so a returned text never
// dangles.
constexpr std::array<std::string_view, 256> kCatalogue = buildCatalogue();

}  // namespace

std::string_view mapperText(int mapper) {
  // The range is tested before indexing because a NES 2.0 mapper goes up to 4095: 255 reads the
  // last entry, 256 gives an empty view.
  return (mapper >= 0 && mapper < 256) ? kCatalogue[mapper] : std::string_view{};
}

}  // namespace quarvo
