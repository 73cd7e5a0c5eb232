// The terrain catalogue and the map pictures under fixed-seed mutations: whatever a damaged file makes
// the catalogue lose is logged, every picture it keeps is whole, and a map picture gives a map or a
// logged refusal.
#include "WorldTestSupport.h"

#include "platform/FileData.h"
#include "support/Mutator.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

struct CatalogueFile {
    const char* path;
    bool text;
    size_t head;
};

std::string DataFile(const char* name) {
    return mutate::ReadFile(std::string(ZV_TEST_DATA_DIR) + "/" + name);
}

// The last kind of a module list, how many pictures its records take from the module pack (a rotation
// whose code ends in its own number, 1 to 4, takes a new one) and, for names ending in "*", how many
// from the mask pack (tens digit neither 0 nor 9) and how many masks it gives without the blank one.
struct ModuleListShape {
    int lastKind = 0, pictures = 0, maskPictures = 0, masks = 0;
};

ModuleListShape ShapeOf(const std::string& list) {
    ModuleListShape shape;
    std::istringstream in(list);
    std::string line;
    std::getline(in, line); // header
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        int kind = 0, codes[4] = {};
        std::string name;
        if (!(fields >> kind >> name >> codes[0] >> codes[1] >> codes[2] >> codes[3]) || kind == 0)
            break;
        shape.lastKind = kind;
        const bool hasMasks = name.back() == '*';
        for (int r = 0; r < 4; ++r) {
            shape.pictures += codes[r] % 10 == r + 1;
            const int m = codes[r] / 10;
            shape.maskPictures += hasMasks && m != 0 && m != 9;
            shape.masks += hasMasks && m != 9;
        }
    }
    return shape;
}

std::string Pack(int images, int base) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < images; ++i)
        AddImage(bytes, 8, 4 + (base + i) % 5, static_cast<uint8_t>(1 + i));
    return std::string(bytes.begin(), bytes.end());
}

class CatalogueMutation : public MapTest {
protected:
    // The generated lists with small pictures in step with them, and two modules with masks of their own.
    void SetUp() override {
        MapTest::SetUp();
        std::string modules = DataFile("Description/Module1.lst");
        const size_t end = modules.find("000");
        ASSERT_NE(std::string::npos, end);
        const ModuleListShape shape = ShapeOf(modules);
        ASSERT_GT(shape.lastKind, 0);
        gate_ = shape.lastKind + 1;
        arch_ = shape.lastKind + 2;
        modules.insert(end, std::to_string(gate_) + " Gate* 91 2 1 12\n" + std::to_string(arch_) +
                                " Arch* 11 22 1 1\n");
        files_ = {
            {"SingleUnits/SClass.dat", DataFile("SingleUnits/SClass.dat")},
            {"SingleUnits/single.dat", Pack(36 * 4, 0)},
            {"Description/Module1.lst", modules},
            {"SingleUnits/module.dat", Pack(shape.pictures + 4, 1)},
            {"SingleUnits/mask.dat", Pack(shape.maskPictures + 3, 2)},
            {"SingleUnits/Other.dat", Pack(31 * 4, 3)},
        };
        std::filesystem::create_directories("SingleUnits");
        std::filesystem::create_directories("Description");
        for (const auto& [path, bytes] : files_)
            std::ofstream(path, std::ios::binary) << bytes;
        BlankMaskSprite = nullptr;
        std::filesystem::remove("error.lst");
        TheMapView.LoadSingleUnits();
        ASSERT_EQ(arch_, TheMapView.loadedCount);
        ASSERT_EQ("", Log());
        for (int kind = 0; kind < MapView::KindCount; ++kind)
            for (int r = 0; r < 4; ++r)
                baseline_ += (TheMapView.GetKindSprite(kind, r) != nullptr) +
                             (TheMapView.GetKindMask(kind, r) != nullptr);
        ASSERT_NE(nullptr, TheMapView.GetKindMask(arch_, 0));
        // Four rotations of 36 classes, 31 other kinds and every module; the generated masks and seven
        // more (no blank mask here).
        ASSERT_EQ(36 * 4 + 31 * 4 + arch_ * 4 + shape.masks + 7, baseline_);
        TheMapView.ReleaseSingleUnits();
    }

    // Every picture the catalogue owns can be read through.
    void CheckOwned() {
        for (int kind = 0; kind < MapView::KindCount; ++kind)
            for (int r = 0; r < 4; ++r) {
                const uint32_t own = TheMapView.ownership[kind][r];
                for (FileData* f : {(own & 1) ? TheMapView.sprites[kind][r] : nullptr,
                                    (own & 16) ? TheMapView.masks[kind][r] : nullptr}) {
                    if (!f)
                        continue;
                    ASSERT_NE(nullptr, f->surfaces[0]) << kind << "/" << r;
                    EXPECT_EQ(f->width, f->surfaces[0]->Width());
                    EXPECT_GT(f->height, 0);
                }
            }
    }

    std::vector<std::pair<std::string, std::string>> files_;
    int baseline_ = 0;        // sprites and masks of the whole set
    int gate_ = 0, arch_ = 0; // the two modules with masks, after the generated ones
};

} // namespace

TEST_F(CatalogueMutation, EveryCatalogueFile) {
    const CatalogueFile targets[] = {
        {"SingleUnits/SClass.dat", true, 64},  {"SingleUnits/single.dat", false, 128},
        {"Description/Module1.lst", true, 64}, {"SingleUnits/module.dat", false, 128},
        {"SingleUnits/mask.dat", false, 64},   {"SingleUnits/Other.dat", false, 128},
    };
    for (size_t t = 0; t < std::size(targets); ++t) {
        const CatalogueFile& target = targets[t];
        SCOPED_TRACE(target.path);
        const std::string original = files_[t].second;
        mutate::Mutator m(static_cast<uint32_t>(31 + t));
        for (int i = 0; i < mutate::kMutations; ++i) {
            std::string what;
            const std::string bytes = m.Mutate(original, target.head, target.text, &what);
            SCOPED_TRACE(std::to_string(i) + ": " + what);
            std::filesystem::remove("error.lst");
            std::ofstream(target.path, std::ios::binary | std::ios::trunc) << bytes;
            TheMapView.LoadSingleUnits();
            // Damage may move a picture to another kind; fewer pictures than before is a loss.
            int kept = 0;
            for (int kind = 0; kind < MapView::KindCount; ++kind)
                for (int r = 0; r < 4; ++r)
                    kept += (TheMapView.GetKindSprite(kind, r) != nullptr) +
                            (TheMapView.GetKindMask(kind, r) != nullptr);
            if (kept < baseline_) {
                EXPECT_NE("", Log()) << "pictures lost without a log line";
            }
            CheckOwned();
            TheMapView.ReleaseSingleUnits();
        }
        std::ofstream(target.path, std::ios::binary | std::ios::trunc) << original;
    }
}

TEST_F(CatalogueMutation, MapPictures) {
    const std::string original = DataFile("maps/Harbour.bmp");
    ASSERT_GT(original.size(), 1078u);
    std::filesystem::create_directories("maps");
    mutate::Mutator m(41);
    for (int i = 0; i < mutate::kMutations; ++i) {
        std::string what;
        const std::string bytes = m.Mutate(original, 1078, false, &what);
        SCOPED_TRACE(std::to_string(i) + ": " + what);
        std::filesystem::remove("error.lst");
        mutate::WriteStamped("maps/Harbour.bmp", bytes, 100 + i);
        if (TheMapView.CreateFromPicture("Harbour") == 1) {
            EXPECT_GT(TheMapView.width, 0);
            EXPECT_LE(TheMapView.width, 1000);
            EXPECT_GT(TheMapView.height, 0);
            EXPECT_LE(TheMapView.height, 1000);
            EXPECT_NE(nullptr, TheMapView.Cell(TheMapView.width - 1, TheMapView.height - 1));
        } else {
            EXPECT_NE(std::string::npos, Log().find("cannot be loaded")) << Log();
        }
        TheMapView.Release();
    }
}
