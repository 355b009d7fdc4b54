// The host's report graph (report/LodraneDraw.h): the report dialog calls LodraneDraw after
// every refresh and repaint. This one paints a light frame and says once that it was asked.
#include <report/LodraneDraw.h>

#include <cstdio>

extern "C" __attribute__((visibility("default"))) int16_t LodraneDraw(LodraneCanvas* canvas,
                                                                      int32_t, int32_t, int32_t) {
    static bool said = false;
    if (!said) {
        std::puts("graph drawn");
        std::fflush(stdout);
        said = true;
    }
    for (int32_t y = 0; y < canvas->height; ++y)
        for (int32_t x = 0; x < canvas->width; ++x) {
            const bool edge = x == 0 || y == 0 || x == canvas->width - 1 || y == canvas->height - 1;
            canvas->pixels[y * canvas->stride + x] = edge ? 0xff808080u : 0xfff4f4f4u;
        }
    return 0;
}
