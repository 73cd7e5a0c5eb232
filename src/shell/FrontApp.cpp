#include "shell/FrontApp.h"

#include "editors/MBEApp.h"
#include "editors/NoticeBox.h"
#include "editors/route/RouteEditor.h"
#include "game/MainApp.h"
#include "game/dialogs/LoadCityDialog.h"
#include "game/dialogs/NewCityDialog.h"
#include "game/input/GameCursor.h"
#include "game/subpanels/OptionsPanel.h"
#include "host/Random.h"
#include "host/Release.h"
#include "platform/DebugLog.h"
#include "platform/FileData.h"
#include "platform/MacroPlayer.h"
#include "platform/TimerManager.h"
#include "platform/WinProc.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Cursor.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/Draw.h"
#include "platform/graphics/ImagePack.h"
#include "platform/graphics/TextOut.h"
#include "platform/sound/MediaPlayer.h"
#include "platform/sound/SoundCache.h"
#include "platform/sound/SoundManager.h"
#include "platform/text/KeywordList.h"
#include "platform/text/KeywordTable.h"
#include "platform/text/NumberFormat.h"
#include "shell/FrontResources.h"
#include "shell/LineEditorWiring.h"
#include "shell/Options.h"
#include "shell/OptionsDialog.h"
#include "simulation/events/EventManager.h"
#include "simulation/weather/ParticlePool.h"
#include "ui/Animator.h"
#include "ui/CommBox.h"
#include "ui/FrameStrip.h"
#include "ui/UiSoundTable.h"
#include "ui/controls/AnimButton.h"
#include "ui/controls/ImageMapButton.h"
#include "world/CityState.h"
#include "world/buildings/SiteEditorSeams.h"
#include "world/mapview/MapView.h"

#include <cstdio>

namespace {

// The language the program carries: 2, Traditional Chinese.
constexpr int kLanguage = 2;
constexpr int kTitleFps = 20;
constexpr int kButtonFps = 30;
constexpr int kCapturePaletteColour = 237;

FrontApp* RunningFront = nullptr;

const char* TitleStripName() {
    return Is800x600() ? "ani032.bmp" : "ani031.bmp";
}
const int32_t* LayoutRow() {
    return ScreenLayoutTable[Is800x600() ? 1 : 0];
}

void PlayMusic() {
    if (MusicRecord)
        TheSoundManager.Play(MusicRecord, SOUND_LOOP, 0);
}

// The building editor on a reserved site of the running city.
void RunSiteEditor(uint32_t* result, int32_t* cell, const uint8_t* mask, int width, int height) {
    auto* editor = new MBEApp(MBEApp::kSite, result, cell);
    editor->SiteMask = mask;
    editor->SiteWidth = width;
    editor->SiteHeight = height;
    // The editor is shown undimmed over a city under weather or fireworks.
    TheParticlePool.SwapPalette();
    editor->Run();
    TheParticlePool.SwapPalette();
    const void* was = editor;
    delete editor;
    DebugLog("delete MBEApp[%p] OK!\n", was);
    // The editor drew with the plain arrow; the city gets back the cursor of its chosen tool.
    if (CurrentMainApp) {
        DebugLog("ChangeCursor...\n");
        CurrentMainApp->SetCursor(kNormalCursorKind, 0);
    }
}

void StopMusic() {
    if (MusicRecord)
        TheSoundManager.StopRecord(MusicRecord);
}

} // namespace

void ChangeMode(int mode) {
    if (RunningFront)
        RunningFront->ChangeMode(mode);
}

// The system cursor stays hidden for the run: the program draws its own.
FrontApp::FrontApp() {
    RunningFront = this;
    InstallNoticeBox();
    InstallLineEditor();
    TheSiteEditorSeams.run = RunSiteEditor;
    active = 1;
    IntroPlaying = 1;
    CurrentMainApp = nullptr;
    ShowCursor(FALSE);
    CopyOptionDefaults();
    SetCharset(kLanguage == 1 ? 1 : kLanguage == 2 ? 136 : 134);
    CheckRegistry();
}

FrontApp::~FrontApp() {
    if (RunningFront == this)
        RunningFront = nullptr;
    ShowCursor(TRUE);
    PostQuitMessage(0);
}

void FrontApp::Initialize() {
    // Resolution is kept to 0 or 1 when the options are read.
    const int mode = Resolution == 0 ? 0 : 1;
    if (!InitDirectDraw(mode == 0 ? 1024 : 800, mode == 0 ? 768 : 600, 8)) {
        TheTimerManager.AddOneShotTimer(100, this, kLeaveTimerId);
        return;
    }
    CreateSystemRanges(Is800x600());

    InitSound();
    TheSoundManager.SetFolder("Temp");
    LoadSoundList();
    TheSoundManager.SetVolume(SoundVolume, 1);
    TheSoundManager.SetVolume(MusicVolume, 2);
    TheSoundManager.Enable(SoundSwitch, 1);
    TheSoundManager.Enable(MusicSwitch, 2);
    // The in-game options sub-panel changes these same values.
    TheEventManager.accidentSwitch = &AccidentFlag;
    TheGameOptions = {
        &MusicSwitch,  &SoundSwitch, &MusicVolume,   &SoundVolume,  &ScrollStep,
        &FireWorkFlag, &WeatherFlag, &ShowScoreFlag, &PreRangeFlag, [] { TheEventManager.StopWeather(); },
        &AccidentFlag};
    // A city's file and its notices read these same four switches.
    CityOptionFlags[0] = &FireWorkFlag;
    CityOptionFlags[1] = &WeatherFlag;
    CityOptionFlags[2] = &ShowScoreFlag;
    CityOptionFlags[3] = &PreRangeFlag;

    static const int32_t kUiColours[16] = {237, 234, 191, 177, 236, 18, 73,  16,
                                           17,  225, 194, 196, 28,  19, 137, 255};
    SetUiColorTable(kUiColours);

    ScreenPalette = LoadPaletteFromBitmap(DirectDrawObject, "Mask.bmp");
    if (!ScreenPalette || !PrimarySurface || FAILED(PrimarySurface->SetPalette(ScreenPalette))) {
        DebugLog("Palette Error\n");
        TheTimerManager.AddOneShotTimer(100, this, kLeaveTimerId);
        return;
    }

    if (SUCCEEDED(DirectDrawObject->CreateClipper(0, &MapClipper, nullptr))) {
        RGNDATA empty{};
        empty.rdh.dwSize = sizeof(RGNDATAHEADER);
        MapClipper->SetClipList(&empty, 0);
    }

    MasterIFC = OpenPack("Master.ICF");
    if (!MasterIFC)
        DebugLog("MasterIFC Error\n");
    InterfaceIFC = OpenPack(InterfacePackName());
    if (!InterfaceIFC)
        DebugLog("InterfaceIFC Error\n");
    DebugLog("Load InitIFC...");

    LoadInterfacePictures();

    LowerMapSurface = CreateOffscreenSurface(ScreenWidth, ScreenHeight, 0, DDSCAPS_SYSTEMMEMORY);
    DrawTitlePicture();
    DebugLog("OK!\n");

    DDSURFACEDESC desc{};
    BlankFileData =
        MasterIFC ? MasterIFC->LoadFileData("Blank.bmp", &desc, DDSD_CKSRCBLT, kPictureCaps) : nullptr;
    DebugLog("Create blank.bmp OK!\n");
    // The catalogue's mask code 9 takes this picture; the catalogue never frees it.
    BlankMaskSprite = BlankFileData;

    titleStrip = new BitmapStrip("Collection", "ani01.bmp", 32, 0, 0);
    buttonStrip = new BitmapStrip("Collection", TitleStripName(), 14, 0, 0);
    CreateTitleControls();
    DebugLog("New Animator OK!\n");

    TipFont = CreateFontA(-12, 0, 0, 0, 400, 0, 0, 0, TextCharset, 2, 0, 0, 0, "Times New Roman");
    TheCursor.SetTipStyle(TipFont, 237, 255, 237, 4);
    TheCursor.EnableTip(DescriptionFlag);
    DebugLog("Create system SysFont OK!\n");

    TheCursor.SetCursor(InterfacePictures[CursorNormalPicture], nullptr, 12, 1);
    DebugLog("Create system Mouse OK!\n");

    active = 0;
    PlayVideo("intro.avi");
    DebugLog("intro.avi to start OK!\n");

    surface = BackBuffer;
    DebugLog("lpDDSBack(%X)\n", static_cast<unsigned>(reinterpret_cast<uintptr_t>(BackBuffer)));

    KeywordTable::Register("bluefoxjumpsby", &DeveloperLevel, 2, 1);
    KeywordTable::Register("usermode", &DeveloperLevel, 1, 1);
    KeywordTable::Register("disable", &DeveloperLevel, 0, 1);
    KeywordTable::Register("speedpause", &StartGameSpeed, 0, 1);
    KeywordTable::Register("speedplay", &StartGameSpeed, 5, 1);

    commandWords = new KeywordList;
    commandWords->Add("loadmbe", 1);
    commandWords->Add("loadbmp", 2);
    commandWords->Add("loadre", 3);

    UnitNameFlag = 1;
    NumberFormat::unitSystem = kLanguage == 1 ? 1 : 0;
}

void FrontApp::CreateTitleControls() {
    const int32_t* row = LayoutRow();
    for (int i = 0; i < kMenuButtons; ++i)
        menuButtons[i] = new AnimButton(row[2 * i], row[2 * i + 1], buttonStrip, kButtonFps,
                                        static_cast<uint16_t>(kFirstMenuId + i), this);
    titleAnimator = new Animator(row[8], row[9], titleStrip, 0, this);
}

void FrontApp::DeleteTitleControls() {
    for (AnimButton*& b : menuButtons) {
        SafeDelete(b);
    }
    SafeDelete(titleAnimator);
}

int FrontApp::DrawTitlePicture() {
    if (!InterfaceIFC || !LowerMapSurface)
        return 0;
    return InterfaceIFC->LoadToSurface("mainform.bmp", LowerMapSurface, 0, 0, nullptr);
}

void FrontApp::Terminate() {
    TheMapView.ReleaseSingleUnits();
    SafeDelete(commandWords);
    TheCursor.EnableTip(0);
    TheCursor.SetTipStyle(nullptr, 237, 255, 237, 4);
    SafeDeleteObject(TipFont);
    SafeDeleteObject(FullRange);
    DeleteTitleControls();
    SafeDelete(MasterIFC);
    SafeDelete(InterfaceIFC);
    ReleaseSoundList();
    SafeDelete(titleStrip);
    SafeDelete(buttonStrip);
    SafeRelease(LowerMapSurface);
    TheCursor.SetCursor(nullptr, nullptr, 0, 0);
    if (DirectDrawObject) {
        ReleaseInterfacePictures();
        if (PrimarySurface)
            FillSurface(PrimarySurface, nullptr, kCapturePaletteColour);
        SafeRelease(ScreenPalette);
        SafeRelease(MapClipper);
    }
    BlankMaskSprite = nullptr;
    SafeDelete(BlankFileData);
    surface = nullptr;
    ReleaseDirectDraw();
    ShutdownSound();
    DebugLog("Terminate OK!\n");
}

int FrontApp::OnKeyDown(WPARAM key, LPARAM) {
    if (active == 0) {
        StopMedia(); // its end notice brings the title
        return 1;
    }
    if (IntroPlaying == 1) {
        if (key == VK_SPACE && introTimer != TimerManager::kNone)
            TheTimerManager.Fire(introTimer, WM_TIMER);
        return 1;
    }
    switch (key) {
    case VK_F4:
        if (DeveloperLevel >= 2)
            LoadRandomBitmap(BackBuffer, ScreenPalette, "Capture", "ZVCap%04d", 10000);
        break;
    case VK_F8:
        if (DeveloperLevel >= 2) {
            if (TheMacroPlayer.GetMode() == MacroPlayer::Idle)
                TheMacroPlayer.StartRecord("Macro.txt");
            else
                TheMacroPlayer.Stop(0);
        }
        break;
    case VK_F9:
        if (DeveloperLevel >= 2)
            TheMacroPlayer.StartPlay("Macro.txt", nullptr, kMacroEnded);
        break;
    case VK_F12:
        Leave();
        break;
    default:
        break;
    }
    return 1;
}

int FrontApp::OnChar(WPARAM c, LPARAM) {
    if (!commandWords)
        return 1;
    switch (commandWords->FeedChar(static_cast<uint8_t>(c))) {
    case 1:
        OnCommand(11305, 0);
        break;
    case 2:
        OnCommand(11304, 0);
        break;
    case 3:
        OnCommand(11306, 0);
        break;
    default:
        break;
    }
    return 1;
}

int FrontApp::OnTimer(WORD id, LPARAM) {
    if (id == kIntroTimerId) {
        introTimer = TimerManager::kNone;
        if (!DrawTitlePicture()) {
            DebugLog("mainform.bmp cannot be drawn\n");
            TheTimerManager.AddOneShotTimer(100, this, kLeaveTimerId);
            return 1;
        }
        IntroPlaying = 0;
        if (titleAnimator)
            titleAnimator->Play(kTitleFps, Animator::kLoop);
        return 1;
    }
    if (id == kLeaveTimerId)
        Leave();
    return 1;
}

template <typename T> void FrontApp::RunModal(T* screen) {
    screen->Run();
    delete screen;
}

void FrontApp::StartGame(uint8_t mode, uint16_t word, LPARAM text) {
    ReleaseForm();
    TheMapView.LoadSingleUnits();
    auto* game = new MainApp(mode, word, reinterpret_cast<const char*>(text));
    CurrentMainApp = game;
    game->Run();
    delete game;
    CurrentMainApp = nullptr;
    RestoreForm();
}

int FrontApp::OnCommand(WORD id, LPARAM value) {
    if (IntroPlaying == 1)
        return 1;
    switch (id) {
    case 12005: {
        auto* dialog = new NewCityDialog(11303, this);
        dialog->Run();
        newCityWord = dialog->GetResult();
        delete dialog;
        break;
    }
    case 12006:
        RunModal(new LoadCityDialog(11302, this));
        break;
    case 12007:
        RunModal(new OptionsDialog(11307, this));
        break;
    case 12008:
        Leave();
        break;
    case 11301:
        newCityWord = 0x201;
        StartGame(1, 0x201, value);
        break;
    case 11302:
        StartGame(3, 0, value);
        break;
    case 11303:
        if (newCityWord != 0)
            StartGame(2, newCityWord, value);
        break;
    case 11304:
        RunModal(new CommBox(10, 10, 300, 250, "Select BMP Map", "maps", "bmp", nullptr, 11301, 0, this));
        break;
    case 11305:
        ReleaseForm();
        TheMapView.LoadSingleUnits();
        RunModal(new MBEApp(1, 0, 0));
        RestoreForm();
        break;
    case 11306:
        ReleaseForm();
        RunModal(new RouteEditor);
        RestoreForm();
        break;
    case 11307:
        ChangeMode(Resolution);
        SaveOption();
        break;
    case kMacroEnded:
        if (value != 1)
            TheMacroPlayer.StartPlay("Macro.txt", nullptr, kMacroEnded);
        break;
    default:
        break;
    }
    return 1;
}

int FrontApp::OnOtherMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == MM_MCINOTIFY) {
        CloseMediaDevice(wParam, lParam);
        if (PrimarySurface) {
            if (PrimarySurface->IsLost() == DDERR_SURFACELOST)
                PrimarySurface->Restore();
            FillSurface(PrimarySurface, nullptr, kCapturePaletteColour);
            if (ScreenPalette)
                PrimarySurface->SetPalette(ScreenPalette);
        }
        DrawTitlePicture();
        PlayMusic();
        introTimer = TheTimerManager.AddOneShotTimer(10, this, kIntroTimerId);
        active = 1;
    } else if (message == WM_ACTIVATEAPP) {
        active = wParam ? 1 : 0;
        if (PrimarySurface && PrimarySurface->IsLost() == DDERR_SURFACELOST)
            PrimarySurface->Restore();
    }
    return 1;
}

void FrontApp::OnIdle() {
    if (active == 0) {
        WaitMessage();
        return;
    }
    Redraw();
}

void FrontApp::Redraw() {
    if (BackBuffer && LowerMapSurface)
        BackBuffer->Blt(&ScreenClipRect, LowerMapSurface, &ScreenClipRect, DDBLT_WAIT, nullptr);
    if (IntroPlaying != 1) {
        childList.RedrawAll();
        TheCursor.Draw();
    }
    PresentFrame(1);
}

void FrontApp::ReleaseForm() {
    StopMusic();
    if (titleAnimator)
        titleAnimator->Pause();
    for (AnimButton* b : menuButtons)
        if (b)
            b->StopAnimation();
}

void FrontApp::RestoreForm() {
    char name[32];
    std::snprintf(name, sizeof name, "music%d.wav", host::rand() % 4 + 1);
    if (MusicRecord) {
        if (MusicRecord->Reload("Sound", name, SOUND_KIND_BY_LENGTH))
            PlayMusic();
    } else {
        MusicRecord = TheSoundManager.LoadWave("Sound", name, nullptr, SOUND_KIND_BY_LENGTH);
        PlayMusic();
    }
    DrawTitlePicture();
    if (titleAnimator)
        titleAnimator->Resume();
    for (AnimButton* b : menuButtons)
        if (b)
            b->ResumeAnimation();
}

void FrontApp::Leave() {
    StopMusic();
    Quit();
}

void FrontApp::ChangeMode(int mode) {
    DebugLog("ChangeMode()\n");
    if (mode == Is800x600() || !DirectDrawObject)
        return;
    const int width = mode == 0 ? 1024 : 800, height = mode == 0 ? 768 : 600;
    SetDisplayMode(width, height, 8);
    CreatePrimarySurface();
    LPDIRECTDRAWCLIPPER clipper = nullptr;
    if (SUCCEEDED(DirectDrawObject->CreateClipper(0, &clipper, nullptr))) {
        clipper->SetHWnd(0, MainWindow);
        if (PrimarySurface)
            PrimarySurface->SetClipper(clipper);
        if (ScreenClipper)
            ScreenClipper->Release();
        ScreenClipper = clipper;
    }
    if (PrimarySurface && ScreenPalette)
        PrimarySurface->SetPalette(ScreenPalette);
    CreateSystemRanges(mode);
    // The screen keeps drawing into the back buffer of the new mode.
    surface = BackBuffer;

    delete InterfaceIFC;
    InterfaceIFC = OpenPack(InterfacePackName());
    if (!InterfaceIFC)
        DebugLog("InterfaceIFC Error\n");
    DebugLog("  InterfaceCollect OK!\n");

    if (LowerMapSurface)
        LowerMapSurface->Release();
    LowerMapSurface = CreateOffscreenSurface(ScreenWidth, ScreenHeight, 0, DDSCAPS_SYSTEMMEMORY);
    DrawTitlePicture();
    DebugLog("  MainForm.bmp OK!\n");

    DeleteTitleControls();
    delete buttonStrip;
    buttonStrip = new BitmapStrip("Collection", TitleStripName(), 14, 0, 0);
    CreateTitleControls();
    DebugLog("  Animator OK!\n");
    titleAnimator->Play(kTitleFps, Animator::kLoop);
}
