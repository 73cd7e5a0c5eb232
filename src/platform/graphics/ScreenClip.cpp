/*
 * Trims a blit's destination to the screen and shifts the source by the same amounts, assuming no
 * scaling.
 */
#include "platform/graphics/ScreenClip.h"

#include "platform/graphics/Display.h"

void ClipToScreen(RECT* d, RECT* s, int32_t width, int32_t height) {
    if (d->left < 0) {
        s->left -= d->left;
        d->left = 0;
    }
    if (d->top < 0) {
        s->top -= d->top;
        d->top = 0;
    }
    if (d->bottom >= height) {
        d->bottom = height;
        // For destination 400 to 500, height 480 and source top 0, bottom becomes 80.
        s->bottom = s->top + height - d->top;
    }
    if (d->right >= width) {
        d->right = width;
        s->right = s->left - d->left + width;
    }
}

void ClipToScreen(RECT* destination, RECT* source) {
    ClipToScreen(destination, source, ScreenWidth, ScreenHeight);
}
