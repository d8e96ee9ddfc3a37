// Cheat typing: letters go through simulate_key with no pauses, so a sequence is never split.
#include "trainer/cheats.h"

#include "runtime/runtime.h"

namespace trainer {

void send_sequence(std::string_view letters) {
    for (char c : letters) rt::simulate_key(static_cast<unsigned char>(c));
}

void health() { send_sequence(kHealth); }
void speed_up() { send_sequence(kSpeedUp); }
void fine_weather() { send_sequence(kFineWeather); }
void clear_wanted() { send_sequence(kClearWanted); }
void raise_wanted() { send_sequence(kRaiseWanted); }
void explode_cars() { send_sequence(kExplodeCars); }
void cars_on_water() { send_sequence(kCarsOnWater); }
void heavy_weapons() { send_sequence(kHeavyWeapons); }
void tank() { send_sequence(kTank); }
void limousine() { send_sequence(kLimousine); }

}  // namespace trainer
