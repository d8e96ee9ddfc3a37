// The ten cheat actions: each types one of the game's cheat codes into the focused window.
#pragma once

#include <string_view>

namespace trainer {

// The game's published cheat codes; each letter goes out as the virtual key of its capital.
inline constexpr std::string_view kHealth = "ASPIRINE";
inline constexpr std::string_view kSpeedUp = "ONSPEED";
inline constexpr std::string_view kFineWeather = "APLEASANTDAY";
inline constexpr std::string_view kClearWanted = "LEAVEMEALONE";
inline constexpr std::string_view kRaiseWanted = "YOUWONTTAKEMEALIVE";
inline constexpr std::string_view kExplodeCars = "BIGBANG";
inline constexpr std::string_view kCarsOnWater = "SEAWAYS";
inline constexpr std::string_view kHeavyWeapons = "NUTTERTOOLS";
inline constexpr std::string_view kTank = "PANZER";
inline constexpr std::string_view kLimousine = "ROCKANDROLLCAR";

// Types the sequence as one key-down and key-up per letter, back to back, touching no other key.
void send_sequence(std::string_view letters);

void health();
void speed_up();
void fine_weather();
void clear_wanted();
void raise_wanted();
void explode_cars();
void cars_on_water();
void heavy_weapons();
void tank();
void limousine();

}  // namespace trainer
