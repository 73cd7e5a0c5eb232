#include "SelectionArt.h"

#include "Icons.h"
#include "Paint.h"
#include "Palette.h"

namespace datagen {

namespace {

// The close button's place in the frame, the same at both screen sizes.
constexpr int kCloseLeft = 23, kCloseTop = 10, kCloseRight = 55, kCloseBottom = 43;

} // namespace

Canvas SelectionPanelFrame(const ScreenLayout& L) {
    Canvas c(L.panelEventW, L.panelEventH);
    Panel(c, 0, 0, c.Width(), c.Height());
    const int* r = L.pictureRect;
    Gradient(c, 8, 8, c.Width() - 16, r[1] - 14, kNavy, 8, 5);
    c.FillRect(r[0], r[1], r[2] - r[0], r[3] - r[1], ui::kBlack);
    c.Frame(r[0] - 1, r[1] - 1, r[2] - r[0] + 2, r[3] - r[1] + 2, ui::kGold);
    c.Frame(r[0] - 2, r[1] - 2, r[2] - r[0] + 4, r[3] - r[1] + 4, ui::kOpaqueBlack);
    // The close mark: a small raised square with a cross.
    const int w = kCloseRight - kCloseLeft, h = kCloseBottom - kCloseTop;
    ButtonFace(c, kCloseLeft + 4, kCloseTop + 4, w - 8, h - 8, 0);
    c.ThickLine(kCloseLeft + 11, kCloseTop + 11, kCloseRight - 11, kCloseBottom - 11, 2.5, ui::kGoldLight);
    c.ThickLine(kCloseRight - 11, kCloseTop + 11, kCloseLeft + 11, kCloseBottom - 11, 2.5, ui::kGoldLight);
    return c;
}

Canvas SelectionTurnFaces() {
    // Frames in the order the buttons cut them; ButtonFace numbers its states differently.
    static constexpr int kFaceState[4] = {0, 2, 3, 1};
    return FrameStack(35, 35, 4, [](Canvas& c, int x, int y, int f) {
        ButtonFace(c, x, y, 35, 35, kFaceState[f]);
        const int shift = f == 1 ? 1 : 0;
        DrawIcon(c, x + 5 + shift, y + 5 + shift, 25, 25, Icon::Rotate, f == 2);
    });
}

} // namespace datagen
