// Where the 640 x 480 picture sits in a window or on a screen: whole-factor scaling, centred.
#pragma once

struct PictureFit {
    int scale;
    int x, y; // window position of picture pixel (0, 0)
};
PictureFit fitPicture(int windowW, int windowH);
