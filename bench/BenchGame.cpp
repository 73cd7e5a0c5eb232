#include "BenchGame.h"

#include "datagen/MapTemplates.h"
#include "game/MainApp.h"
#include "host/Backend.h"
#include "host/Random.h"
#include "host/Release.h"
#include "host/Window.h"
#include "platform/DeviceManager.h"
#include "platform/WinProc.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/ImagePack.h"
#include "simulation/CityLevel.h"
#include "simulation/events/EventManager.h"
#include "world/mapview/MapView.h"

BenchGame::BenchGame(int width, int height, int side) {
    // Every game starts from the generator's start, as in a fresh process: the draws of earlier
    // benchmarks, or of the library's trial runs, would otherwise change how the town grows and
    // what a run times.
    host::srand(1);
    if (!data_.Ok()) {
        why_ = "no generated data set";
        return;
    }
    auto owned = std::make_unique<ConvertingBackend>();
    backend_ = owned.get();
    host::SetBackend(std::move(owned));
    if ((!IsWindow(MainWindow) || !host::InputWindow()) && InitWindow(nullptr, SW_SHOW) != 1) {
        why_ = "no window";
        return;
    }
    if (!InitDirectDraw(width, height, 8)) {
        why_ = "no display";
        return;
    }
    ScreenClipRect = ScreenFullRect = RECT{0, 0, width, height};
    static const int32_t kUiColours[16] = {237, 234, 191, 177, 236, 18, 73,  16,
                                           17,  225, 194, 196, 28,  19, 137, 255};
    SetUiColorTable(kUiColours);
    ScreenPalette = LoadPaletteFromBitmap(DirectDrawObject, "Mask.bmp");
    if (!ScreenPalette || FAILED(PrimarySurface->SetPalette(ScreenPalette))) {
        why_ = "no palette";
        return;
    }
    if (SUCCEEDED(DirectDrawObject->CreateClipper(0, &MapClipper, nullptr))) {
        RGNDATA empty{};
        empty.rdh.dwSize = sizeof(RGNDATAHEADER);
        MapClipper->SetClipList(&empty, 0);
    }
    MasterIFC = new ImagePack("Master.ICF", "Collection");
    LowerMapSurface = CreateOffscreenSurface(ScreenWidth, ScreenHeight, 0, DDSCAPS_SYSTEMMEMORY);
    const char* town = "Rivermouth";
    if (side != 256) {
        town = "Wide";
        if (!data_.Own("maps") || !datagen::WriteWideTemplate(".", town, side)) {
            why_ = "the town could not be written on the larger map";
            return;
        }
    }
    game_ = std::make_unique<MainApp>(MainApp::kFromTemplate, 0x101, town);
    // No key is pressed here: the rank notice a new city opens with is closed at once, and later
    // notices and event boxes are answered without waiting.
    backend_->InjectMessage({MainWindow, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}});
    game_->Initialize();
    TheLevelSeams.showNotice = nullptr;
    TheEventSeams.showBox = [](uint16_t, uint16_t, const char*) -> uint16_t { return IDOK; };
    if (!game_->MapReady) {
        why_ = "the town did not load";
        game_->Terminate();
        game_.reset();
    }
}

BenchGame::~BenchGame() {
    if (game_) {
        game_->Terminate();
        game_.reset();
    }
    SafeDelete(MasterIFC);
    SafeRelease(LowerMapSurface);
    SafeRelease(MapClipper);
    ReleaseDirectDraw();
    host::SetBackend(std::make_unique<host::HeadlessBackend>());
}

void BenchGame::Frame() {
    // A sixtieth of a second in whole milliseconds: 16, 17, 17, 16, ...
    backend_->AdvanceClock(static_cast<uint32_t>((frames_ + 1) * 1000 / 60 - frames_ * 1000 / 60));
    ++frames_;
    TheDeviceManager.CheckEvent();
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
        if (m.message != WM_QUIT)
            DispatchMessageA(&m);
    game_->UpdateFrame();
}
