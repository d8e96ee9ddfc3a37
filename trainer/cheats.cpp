// Cheat typing: letters go through simulate_key with no pauses, so a sequence is never split.
#include "trainer/cheats.h"

#include <string_view>

#include "runtime/runtime.h"

namespace trainer {

namespace {

// The game's published cheat codes; each letter goes out as the virtual key of its capital.
constexpr std::string_view kHealth = "ASPIRINE";
constexpr std::string_view kSpeedUp = "ONSPEED";
constexpr std::string_view kFineWeather = "APLEASANTDAY";
constexpr std::string_view kClearWanted = "LEAVEMEALONE";
constexpr std::string_view kRaiseWanted = "YOUWONTTAKEMEALIVE";
constexpr std::string_view kExplodeCars = "BIGBANG";
constexpr std::string_view kCarsOnWater = "SEAWAYS";
constexpr std::string_view kHeavyWeapons = "NUTTERTOOLS";
constexpr std::string_view kTank = "PANZER";
constexpr std::string_view kLimousine = "ROCKANDROLLCAR";

// Types the sequence as one key-down and key-up per letter, back to back, touching no other key.
void send_sequence(std::string_view letters) {
    for (char c : letters) rt::simulate_key(static_cast<unsigned char>(c));
}

}  // namespace

void health() {
    send_sequence(kHealth);
}
void speed_up() {
    send_sequence(kSpeedUp);
}
void fine_weather() {
    send_sequence(kFineWeather);
}
void clear_wanted() {
    send_sequence(kClearWanted);
}
void raise_wanted() {
    send_sequence(kRaiseWanted);
}
void explode_cars() {
    send_sequence(kExplodeCars);
}
void cars_on_water() {
    send_sequence(kCarsOnWater);
}
void heavy_weapons() {
    send_sequence(kHeavyWeapons);
}
void tank() {
    send_sequence(kTank);
}
void limousine() {
    send_sequence(kLimousine);
}

}  // namespace trainer
