#include "platform/backends/picture_fit.h"

#include <algorithm>

#include "platform/platform.h"

PictureFit fitPicture(int w, int h) {
    PictureFit f;
    f.scale = std::max(1, std::min(w / screenWidth, h / screenHeight));
    f.x = (w - screenWidth * f.scale) / 2;
    f.y = (h - screenHeight * f.scale) / 2;
    return f;
}
