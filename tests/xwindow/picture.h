// One fixed picture drawn through the platform layer, by the window probe and by the
// headless reference alike, so a screenshot of the one can be compared with the other.
#pragma once

void drawTestPicture();
