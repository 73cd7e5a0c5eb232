/*
 * Keeps its own copy of a line of text and repaints it on every change, including the first one
 * made by the constructor. Printf formats into a larger buffer and hands over to SetText, which
 * does the final cut.
 */
#include "game/stats/StatLabel.h"

#include "game/stats/AdviserScreen.h"
#include "ui/controls/EditBox.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

StatLabel::StatLabel(const RECT* r, const char* t, AdviserScreen* o) : Control(r, 0, o), owner(o) {
    SetText(t);
}

StatLabel::~StatLabel() = default;

void StatLabel::SetText(const char* t) {
    int32_t n = 0;
    if (t) {
        // A Big5 character is never split at the end of the buffer.
        n = EditBox::FitLength(t, kTextSize - 1);
    }
    if (n > 0)
        std::memcpy(text, t, static_cast<size_t>(n));
    text[n] = 0;
    Draw();
}

void StatLabel::Draw() {
    // Without an owner no page is restored and the text goes over whatever is there.
    if (owner) {
        const RECT r{left, top, right, bottom};
        owner->RestoreBackground(&r);
    }
    ScreenText out(GetSurface());
    if (!out.Ok())
        return;
    const bool right_ = (alignment & TA_RIGHT) != 0;
    out.Align(right_ ? TA_RIGHT : TA_LEFT);
    out.Put(right_ ? right : left, top, text);
}

void Printf(StatLabel* label, const char* format, ...) {
    if (!label)
        return;
    // Larger than the label, so SetText normally makes the cut, at a whole character.
    char t[4 * StatLabel::kTextSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(t, sizeof t, format, args);
    va_end(args);
    label->SetText(t);
}
