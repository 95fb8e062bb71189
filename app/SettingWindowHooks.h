#pragma once
// What the object setting window gives the rest of the program once it exists: the anchors learn which
// object and section point it shows, and movie inputs show an item's information as a tooltip at the
// pointer.

namespace App {

class Lifecycle;

void installSettingWindowHooks(Lifecycle& lifecycle);

}  // namespace App
