// The pictures of the interface packs ("Interface.ICF" at 1024 x 768, "Interface86.ICF" at 800 x 600)
// and the loose frame strips of the title screen.
#pragma once

#include "Canvas.h"
#include "Writers.h"

namespace datagen {

// Screen-mode dependent sizes and places; mode 0 is 1024 x 768, mode 1 is 800 x 600.
struct ScreenLayout {
    int width, height;
    int menuX[4], menuY[4];
    int titleAnimX, titleAnimY;
    int menuFrameW, menuFrameH; // the frame of the menu buttons' strip
    int toolbarW, toolbarH;     // "UIM20204.bmp"
    int panelMapW, panelMapH;   // "PanelMap.bmp"
    int panelEventW, panelEventH;
    int noticeW, noticeH;                // the notice box "IMBG.bmp" is stretched over
    int subW, subH;                      // sub-panel backgrounds
    int commandW, commandH;              // "UIM202.bmp"
    int mapRect[4];                      // overview map inside PanelMap
    int pictureRect[4];                  // page area inside PanelEvent
    int categoryX, categoryW, categoryH; // map toolbar category buttons
    int gridBoxX, smallBoxW;
    int listRect[4];   // command panel list
    int pageColumn[4]; // command panel page buttons: left, top, right, bottom
};

const ScreenLayout& LayoutFor(int mode);

void BuildInterfacePack(PackWriter& pack, int mode);

// "ani031.bmp" (mode 0) or "ani032.bmp" (mode 1): the 14 frames of the main-menu buttons.
Canvas MenuButtonStrip(int mode);
// "ani01.bmp": the 32-frame title animation.
Canvas TitleAnimationStrip();
// "NumButton.bmp": the face of the image-map buttons.
Canvas NumButtonPicture();

} // namespace datagen
