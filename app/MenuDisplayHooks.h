#pragma once
// Puts the menus on screen once the window service exists: popup menus open at the pointer over the main
// window. Main thread only.

namespace App {

class Lifecycle;

void installMenuDisplay(Lifecycle& lifecycle);

}  // namespace App
