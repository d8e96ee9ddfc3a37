// The tank/plane patch buttons.
#pragma once

namespace patcher {

void on_plane_clicked();
void on_tank_clicked();

}  // namespace patcher
