// The tank/plane patch buttons.
#include "patcher/patch.h"

namespace patcher {

// The search and rewrite are not part of the program yet.
void on_plane_clicked() {}
void on_tank_clicked() {}

}  // namespace patcher
