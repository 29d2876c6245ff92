// The catalogue of pictures: every file the show loads and the job that
// makes it. Each make function writes the files named in its comment.
#include "art.h"

// art_materials.cpp
void makeSkin(const std::string& dataDir);        // skn_COLOR, skn_DISP, skn_NRM
void makeBiomech(const std::string& dataDir);     // gigi_COLOR, gigi_DISP, gigi_NRM
void makeReliefMap(const std::string& dataDir);   // map_1_COLOR, map_1_DISP, map_1_NORM
void makePsyche(const std::string& dataDir);      // psyke_COLOR2, psyke_DISP, psyke_NRM
void makeMandala(const std::string& dataDir);     // manda_COLOR, manda_DISP, manda_NRM, manda_MULT
// art_abstract.cpp
void makeBands(const std::string& dataDir);       // v1, v1_DISP, v1_NORM
void makeVeins(const std::string& dataDir);       // v2, v2_DISP, v2_NORM
void makeStreaks(const std::string& dataDir);     // v3, v3_DISP, v3_NORM
void makeStarburst(const std::string& dataDir);   // v4
void makeCrystal(const std::string& dataDir);     // v5, v5_DISP, v5_NORM
// art_scenery.cpp
void makeSunset(const std::string& dataDir);      // sunset2
void makeSkyFloor(const std::string& dataDir);    // taivas1
void makeEnvironment(const std::string& dataDir); // envi
void makeStars(const std::string& dataDir);       // stars4
void makeFlowers(const std::string& dataDir);     // kukka1d, kukka1n
// art_extras.cpp
void makeMetal(const std::string& dataDir);       // metal
void makeGround(const std::string& dataDir);      // ground
void makeLensFlare(const std::string& dataDir);   // flare
void makeGradient(const std::string& dataDir);    // grad
void makeCredits(const std::string& dataDir);     // credits
// art_sprites.cpp
void makeGlow(const std::string& dataDir);        // flare2
void makePuffSheet(const std::string& dataDir);   // vc1_c, vc2_a
void makeStrandSpot(const std::string& dataDir);  // l_a
// art_slices.cpp
void makeDensitySlices(const std::string& dataDir);  // dens/po66 .. dens/po226

static constexpr PictureJob jobs[] = {
    {"density slices", makeDensitySlices}, {"skin", makeSkin},
    {"biomech", makeBiomech},              {"relief map", makeReliefMap},
    {"psyche", makePsyche},                {"mandala", makeMandala},
    {"crystal", makeCrystal},              {"veins", makeVeins},
    {"bands", makeBands},                  {"streaks", makeStreaks},
    {"starburst", makeStarburst},          {"sunset", makeSunset},
    {"stars", makeStars},                  {"flowers", makeFlowers},
    {"sky floor", makeSkyFloor},           {"environment", makeEnvironment},
    {"metal", makeMetal},                  {"ground", makeGround},
    {"lens flare", makeLensFlare},         {"puff sheet", makePuffSheet},
    {"credits", makeCredits},              {"gradient", makeGradient},
    {"glow", makeGlow},                    {"strand spot", makeStrandSpot},
};

std::span<const PictureJob> pictureJobs() { return jobs; }

static constexpr const char* files[] = {
    "metal.jpg", "flare.jpg",
    "dens/po66.jpg", "dens/po74.jpg", "dens/po82.jpg", "dens/po90.jpg", "dens/po98.jpg", "dens/po106.jpg",
    "dens/po114.jpg", "dens/po122.jpg", "dens/po130.jpg", "dens/po138.jpg", "dens/po146.jpg", "dens/po154.jpg",
    "dens/po162.jpg", "dens/po170.jpg", "dens/po178.jpg", "dens/po186.jpg", "dens/po194.jpg", "dens/po202.jpg",
    "dens/po210.jpg", "dens/po218.jpg", "dens/po226.jpg",
    "vc1_c.jpg", "vc2_a.jpg",
    "skn_COLOR.jpg", "skn_DISP.jpg", "skn_NRM.jpg",
    "gigi_COLOR.jpg", "gigi_DISP.jpg", "gigi_NRM.jpg",
    "map_1_COLOR.jpg", "map_1_DISP.jpg", "map_1_NORM.jpg",
    "v3.jpg", "v3_DISP.jpg", "v3_NORM.jpg",
    "v5.jpg", "v5_DISP.jpg", "v5_NORM.jpg",
    "v2.jpg", "v2_DISP.jpg", "v2_NORM.jpg",
    "v1.jpg", "v1_DISP.jpg", "v1_NORM.jpg",
    "l_a.jpg",
    "psyke_COLOR2.jpg", "psyke_DISP.jpg", "psyke_NRM.jpg",
    "manda_COLOR.jpg", "manda_DISP.jpg", "manda_NRM.jpg", "manda_MULT.jpg",
    "taivas1.jpg", "envi.jpg", "ground.jpg", "sunset2.jpg", "stars4.jpg", "kukka1d.jpg", "kukka1n.jpg",
    "credits.jpg", "grad.jpg", "v4.jpg", "flare2.jpg",
};

std::span<const char* const> pictureFiles() { return files; }
