// The ten cheat actions: each types one of the game's cheat codes into the focused window.
#pragma once

namespace trainer {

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
