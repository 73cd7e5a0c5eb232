/*
 * Builds the default data set under one folder, making the subfolders first and then writing
 * bitmaps, packs, sounds, strings and maps. Each result is folded into one flag, so a failed write
 * doesn't stop the later ones and the caller gets false if any failed. One palette serves the
 * bitmaps and the maps.
 */
#include "DataSet.h"

#include "InterfaceArt.h"
#include "Maps.h"
#include "MasterArt.h"
#include "Palette.h"
#include "Sounds.h"
#include "Texts.h"
#include "Writers.h"

#include <cstdio>

namespace datagen {
namespace {

// The palette bitmap: its colour table is the display palette; the picture shows the sixteen ramps.
Canvas PaletteChart() {
    Canvas c(128, 128);
    // Index i lands in column i % 16, row i / 16: 37 fills the square at (40, 16). The 256 squares
    // exactly cover the picture.
    for (int i = 0; i < 256; ++i)
        c.FillRect((i % 16) * 8, (i / 16) * 8, 8, 8, static_cast<uint8_t>(i));
    return c;
}

// Hands ok back unchanged, so a call can wrap a write inside the accumulation.
bool Report(bool ok, const std::filesystem::path& path) {
    if (!ok)
        std::fprintf(stderr, "zorvane-datagen: cannot write %s\n", path.c_str());
    return ok;
}

} // namespace

bool WriteDataSet(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    bool ok = true;
    // Writable folders and the folders later steps fill.
    for (const char* sub : {"SaveGame", "Capture", "Gallery", "Temp", "Custom", "SingleUnits", "Description",
                            "buildings", "SplitBuildings", "DynamicUnit", "maps", "Collection", "Sound"})
        fs::create_directories(folder / sub);

    const Palette& pal = DesignedPalette();
    ok &= Report(WriteBmp8(folder / "Mask.bmp", PaletteChart(), pal), folder / "Mask.bmp");

    for (int mode : {0, 1}) {
        // A fresh writer per mode keeps one pack's entries out of the other.
        PackWriter pack;
        BuildInterfacePack(pack, mode);
        fs::path path = folder / "Collection" / (mode == 0 ? "Interface.ICF" : "Interface86.ICF");
        ok &= Report(pack.Write(path), path);
        fs::path strip = folder / "Collection" / (mode == 0 ? "ani031.bmp" : "ani032.bmp");
        ok &= Report(WriteBmp8(strip, MenuButtonStrip(mode), pal), strip);
    }
    ok &= Report(WriteBmp8(folder / "Collection" / "ani01.bmp", TitleAnimationStrip(), pal), "ani01.bmp");
    ok &=
        Report(WriteBmp8(folder / "Collection" / "NumButton.bmp", NumButtonPicture(), pal), "NumButton.bmp");

    {
        PackWriter master;
        BuildMasterPack(master);
        fs::path path = folder / "Collection" / "Master.ICF";
        ok &= Report(master.Write(path), path);
    }
    ok &= WriteSounds(folder / "Sound");
    ok &= Report(WriteStringTable(folder / "Strings.txt"), folder / "Strings.txt");
    ok &= WriteMaps(folder / "maps", pal);
    return ok;
}

} // namespace datagen
