/*
 * Writes text into a box piece by piece, at a pen that stays where the last call left it, so
 * successive SetText and Printf calls continue the same line. Target picks the surface: under a
 * Screen parent the label's own, which Refresh blits to the back buffer, otherwise the one
 * GetSurface gives. Pen coordinates count from the inner corner, margin pixels inside the box.
 * Setting a margin or style clears the box and sends the pen home; a new font leaves both alone.
 */
#include "ui/controls/TextLabel.h"

#include "host/Charset.h"
#include "host/Release.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/TextOut.h"
#include "ui/TextCut.h"

#include <cstdarg>
#include <cstdio>

TextLabel* TraceLabel = nullptr;

namespace {

// Shared by all labels: a Printf argument must not point into it, and two threads must not format
// at once.
char FormatBuffer[TextLabel::kFormatSize];

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The length of a colour mark at text ("~d", "~123d"), or 0; the colour goes to *ink (-1: default).
int ColourMark(const char* text, int32_t* ink) {
    if (text[1] == 'd') {
        *ink = -1;
        return 2;
    }
    int32_t value = 0;
    int n = 1;
    // At most eight digits, so value cannot overflow. "~200d" gives ink 200 and length 5; "~12x"
    // is no mark, and SetText then draws the tilde as it stands.
    while (n <= 8 && IsDigit(text[n])) {
        value = value * 10 + (text[n] - '0');
        ++n;
    }
    if (n > 1 && text[n] == 'd') {
        *ink = value;
        return n + 1;
    }
    return 0;
}

bool EndsRun(unsigned char c) {
    return c == 0 || c == ' ' || c == '\n' || c == '\r' || c == '~' || host::IsBig5Lead(c);
}

// Marks that close a phrase and never begin a line: a character followed by one wraps with it.
bool ClosesPhrase(const char* p) {
    static constexpr char kMarks[] = "，。、；：？！）」』〕】》〉";
    if (!host::IsBig5Lead(static_cast<unsigned char>(p[0])) || p[1] == 0)
        return false;
    // Compares two bytes at a time, so the literal must be Big5 in the built program.
    for (const char* m = kMarks; m[0] && m[1]; m += 2)
        if (m[0] == p[0] && m[1] == p[1])
            return true;
    return false;
}

} // namespace

TextLabel::TextLabel(int32_t l, int32_t t, int32_t r, int32_t b, uint16_t id, Control* parentControl)
    : Control(l, t, r, b, id, parentControl) {
    mode = parentControl ? parentControl->kind : 0;
    // Made before MeasureLineHeight and SetMargin, which both go through Target; without it the
    // line height would be 0 and the box left uncleared.
    if (mode == Screen)
        surface = CreateOffscreenSurface(Width(), Height(), 0, DDSCAPS_SYSTEMMEMORY);
    lineHeight = MeasureLineHeight(1);
    SetMargin(5);
}

TextLabel::~TextLabel() {
    SafeRelease(surface);
}

LPDIRECTDRAWSURFACE TextLabel::Target() {
    return mode == Screen ? surface : GetSurface();
}

int TextLabel::MeasureLineHeight(int lineMode) {
    LPDIRECTDRAWSURFACE target = Target();
    HDC dc = nullptr;
    if (!target || FAILED(target->GetDC(&dc)))
        return 0;
    if (font)
        SelectObject(dc, font);
    const int h = GetLineHeight(dc, lineMode);
    target->ReleaseDC(dc);
    return h;
}

void TextLabel::DrawOrigin(int32_t* x, int32_t* y) {
    if (mode == Screen) {
        *x = 0;
        *y = 0;
    } else {
        GetOrigin(x, y);
    }
}

void TextLabel::SetStyle(uint32_t text, uint32_t background, int32_t newMargin, uint32_t withShadow) {
    foreColor = text;
    backColor = background;
    SetMargin(newMargin);
    shadow = withShadow;
}

void TextLabel::SetMargin(int32_t newMargin) {
    margin = newMargin;
    innerWidth = Width() - 2 * margin;
    innerHeight = Height() - 2 * margin;
    Redraw();
}

void TextLabel::SetFont(HFONT f) {
    font = f;
    lineHeight = MeasureLineHeight(0);
}

void TextLabel::Redraw() {
    penX = penY = 0;
    LPDIRECTDRAWSURFACE target = Target();
    if (!target)
        return;
    int32_t ox = 0, oy = 0;
    DrawOrigin(&ox, &oy);
    if (margin >= 2)
        FillSurfaceRect(target, ox, oy, ox + Width(), oy + Height(), static_cast<int>(foreColor));
    // Half the margin is frame and the rest is gap: margin 5 leaves a 2-pixel frame in the text
    // colour, then 3 pixels before the text.
    const int32_t m = margin / 2;
    FillSurfaceRect(target, ox + m, oy + m, ox + Width() - m, oy + Height() - m, static_cast<int>(backColor));
}

void TextLabel::Scroll(LPDIRECTDRAWSURFACE target, int32_t ix, int32_t iy) {
    RECT below{ix, iy + lineHeight, ix + innerWidth, iy + innerHeight};
    if (below.bottom > below.top && ix >= 0 && iy >= 0)
        target->BltFast(static_cast<DWORD>(ix), static_cast<DWORD>(iy), target, &below, DDBLTFAST_WAIT);
    FillSurfaceRect(target, ix, iy + innerHeight - lineHeight, ix + innerWidth, iy + innerHeight,
                    static_cast<int>(backColor));
    penY -= lineHeight;
    if (penY < 0)
        penY = 0;
}

void TextLabel::SetText(const char* text) {
    LPDIRECTDRAWSURFACE target = Target();
    if (!text || !target)
        return;
    HDC dc = nullptr;
    if (FAILED(target->GetDC(&dc)))
        return;
    if (font)
        SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    int32_t ox = 0, oy = 0;
    DrawOrigin(&ox, &oy);
    const int32_t ix = ox + margin, iy = oy + margin;
    SIZE space{0, 0};
    GetTextExtentPoint32A(dc, " ", 1, &space);
    int32_t ink = static_cast<int32_t>(foreColor);

    for (const char* p = text; *p;) {
        const auto c = static_cast<unsigned char>(*p);
        int length = 0; // of the piece to draw
        if (c == '\n') {
            // Only marks the line as full; the break comes with the next drawn piece, even in a
            // later call. Several newlines in a row thus give one break, and a '\r' right after
            // one cancels it.
            penX = innerWidth;
            ++p;
            continue;
        }
        if (c == '\r') {
            penX = 0;
            ++p;
            continue;
        }
        if (c == ' ') {
            // Spaces move the pen without drawing and stop at the edge, so those at a line's end
            // do not indent the next line.
            penX = penX + space.cx >= innerWidth ? innerWidth : penX + space.cx;
            ++p;
            continue;
        }
        if (c == '~') {
            int32_t colour = 0;
            if (p[1] == '~') {
                length = 1; // one literal tilde
            } else if (const int mark = ColourMark(p, &colour)) {
                ink = colour < 0 ? static_cast<int32_t>(foreColor) : colour;
                p += mark;
                continue;
            } else {
                length = 1;
            }
        } else if (host::IsBig5Lead(c)) {
            // A lead byte at the very end has no second byte: the text ends there.
            if (p[1] == 0)
                break;
            length = 2;
        } else {
            // c is none of the bytes that end a run, so length comes to at least 1 and the outer
            // loop moves on. A word over 79 bytes is drawn in pieces and may wrap between them.
            while (length < 79 && !EndsRun(static_cast<unsigned char>(p[length])))
                ++length;
        }

        SIZE size{0, 0};
        GetTextExtentPoint32A(dc, p, length, &size);
        int32_t kept = size.cx; // with the closing mark that must stay on its line
        // The mark is only measured here and gets its own pass later. With innerWidth 190 and penX
        // 160, a 16-pixel character and a 16-pixel mark reach 192, so both go to the next line.
        if (length == 2 && penX > 0 && !ClosesPhrase(p) && ClosesPhrase(p + 2)) {
            SIZE mark{0, 0};
            GetTextExtentPoint32A(dc, p + 2, 2, &mark);
            kept += mark.cx;
        }
        if (penX + kept >= innerWidth) {
            // The sum is the bottom of the next line. With lineHeight 16, innerHeight 60 and penY
            // 32 it is 64, so Scroll takes penY to 16 and the step below brings it back to 32.
            if (penY + 2 * lineHeight >= innerHeight)
                Scroll(target, ix, iy);
            penX = 0;
            penY += lineHeight;
        }
        if (shadow == 1) {
            SetTextColor(dc, RGB(64, 64, 64));
            TextOutA(dc, ix + penX + 1, iy + penY + 1, p, length);
        }
        SetTextColor(dc, PaletteIndexToRGB(ink));
        TextOutA(dc, ix + penX, iy + penY, p, length);
        penX += size.cx;
        // Two tildes are one drawn tilde.
        p += (c == '~' && p[1] == '~') ? 2 : length;
    }
    target->ReleaseDC(dc);
}

void TextLabel::Printf(const char* format, ...) {
    if (!format)
        return;
    va_list args;
    va_start(args, format);
    const int wanted = std::vsnprintf(FormatBuffer, sizeof(FormatBuffer), format, args);
    va_end(args);
    // vsnprintf returns the full length without the terminator, so a result equal to the buffer
    // size is already cut.
    if (wanted < 0)
        FormatBuffer[0] = 0;
    else if (static_cast<size_t>(wanted) >= sizeof(FormatBuffer))
        FormatBuffer[Big5CutLength(FormatBuffer, sizeof(FormatBuffer) - 1)] = 0; // never half a character
    SetText(FormatBuffer);
}

void TextLabel::Refresh() {
    if (hidden)
        return;
    if (mode == Screen) {
        if (!surface || !BackBuffer)
            return;
        int32_t x = 0, y = 0;
        GetScreenOrigin(&x, &y);
        if (x >= 0 && y >= 0)
            BackBuffer->BltFast(static_cast<DWORD>(x), static_cast<DWORD>(y), surface, nullptr,
                                DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
        return;
    }
    Draw();
}
