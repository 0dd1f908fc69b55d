/*
 * Checks the picture resources and the tables that name them. Catalogue() builds the expected
 * pixel size of every resource picture id. GifSize() reads one resource and returns its size only
 * if it decodes as a GIF. IdsNamedBy() collects every id the tables built by BuildPictureTables
 * refer to, at scale 1.0 and at 0.78125, so each id can be checked against the catalogue. The
 * remaining tests spot-check table entries, card code validation, avatar and ready-mark indexing,
 * and loading with caching.
 */
#include "table/PictureTables.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSize>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace tolvane::table;

namespace
{

// The picture catalogue: id → pixel size. The fans grow linearly over their 20 pictures.
std::map<int, QSize> Catalogue()
{
    // Later assignments overwrite earlier ones for the same id, so the order of the calls below
    // matters.
    std::map<int, QSize> sizes;
    // Inclusive on both ends: range(16, 17, ...) sets ids 16 and 17.
    const auto range = [&](int first, int last, QSize size) {
        for (int id = first; id <= last; ++id)
            sizes[id] = size;
    };
    // Twenty ids from first to first+19, interpolated with t = i/19 so the first gets exactly from
    // and the last exactly to. For the fan at 130 with i = 1, the width is 78 + 137/19 ≈ 85.2,
    // which rounds to 85. The height is 103 + 45/19 ≈ 105.4, which rounds to 105, so id 131 is
    // 85×105.
    const auto fans = [&](int first, QSize from, QSize to) {
        for (int i = 0; i < 20; ++i) {
            const double t = i / 19.0;
            sizes[first + i] =
                QSize(int(std::lround(from.width() + (to.width() - from.width()) * t)),
                      int(std::lround(from.height() + (to.height() - from.height()) * t)));
        }
    };
    // Each suit spans sixteen ids with faces at offsets 3 to 15: suit 0 is 3–15 and suit 3 is
    // 51–63.
    for (int suit = 0; suit < 4; ++suit)
        range(suit * 16 + 3, suit * 16 + 15, QSize(92, 122));
    range(16, 17, QSize(92, 122));
    sizes[18] = QSize(78, 103);
    fans(130, QSize(78, 103), QSize(215, 148));
    range(150, 151, QSize(48, 30));
    range(152, 169, QSize(55, 31));
    range(170, 173, QSize(70, 29));
    range(174, 177, QSize(64, 26));
    range(178, 186, QSize(66, 38));
    range(187, 192, QSize(62, 25));
    range(212, 217, QSize(62, 34));
    // These bands are interleaved, not contiguous, so they are listed id by id.
    for (int id : {221, 223, 227, 234, 235, 238})
        sizes[id] = QSize(90, 116);
    for (int id : {218, 219, 220, 222, 224, 228})
        sizes[id] = QSize(128, 120);
    for (int id : {230, 231, 232, 233, 236, 237})
        sizes[id] = QSize(160, 128);
    for (int id : {225, 226, 229})
        sizes[id] = QSize(219, 142);
    range(240, 259, QSize(85, 90));
    // Must come after the range on 240–259, which would otherwise reset 241 to 85×90.
    sizes[241] = QSize(87, 92);
    fans(260, QSize(78, 103), QSize(230, 169));
    range(280, 282, QSize(70, 29));
    range(283, 300, QSize(43, 24));
    range(301, 354, QSize(72, 95));
    range(355, 357, QSize(215, 141));
    range(360, 362, QSize(70, 30));
    range(516, 519, QSize(57, 13));
    return sizes;
}

// Every failure gives a default, invalid QSize, which never equals a catalogue size, so it shows
// up as a mismatch.
QSize GifSize(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&file);
    // The format check rejects a picture stored in another format even if Qt could decode it.
    if (reader.format() != "gif")
        return {};
    const QImage image = reader.read();
    return image.isNull() ? QSize() : image.size();
}

std::set<int> IdsNamedBy(const PictureTables& t)
{
    std::set<int> ids;
    // Empty entries mark unused slots, and PictureIdOf("") returns -1, so they are skipped rather
    // than reported as missing.
    const auto add = [&](const auto& table) {
        for (const QString& entry : table)
            if (!entry.isEmpty())
                ids.insert(PictureIdOf(entry));
    };
    add(t.CardFacePics);
    add(t.HandFanPics);
    add(t.ButtonRowPics);
    add(t.DialogButtonPics);
    add(t.PlayButtonPics);
    add(t.BubblePics);
    add(t.AvatarPics);
    add(t.ReadyMarkPics);
    add(t.FinishOrderPics);
    for (int id : {235, 238, 516, 517, 518, 519}) // named directly by the turn and phrase code
        ids.insert(id);
    return ids;
}

PictureTables Tables(double scale)
{
    PictureTables t;
    BuildPictureTables(t, scale);
    return t;
}

} // namespace

TEST(Resources, EveryCataloguePictureIsAGifOfItsSize)
{
    for (const auto& [id, size] : Catalogue()) {
        // The @2x variant is looked up by the same id with its size doubled, e.g. 92×122 becomes
        // 184×244.
        EXPECT_EQ(GifSize(ResourcePath(id)), size) << "picture " << id;
        // Drawn again at twice the size for screens of twice the density.
        EXPECT_EQ(GifSize(QStringLiteral(":/gif/%1@2x.gif").arg(id)), size * 2) << "picture " << id;
    }
}

TEST(Resources, EveryIdTheTablesNameIsInTheCatalogue)
{
    const auto catalogue = Catalogue();
    // The tables differ by scale, so ids named at either scale must exist.
    for (double scale : {1.0, 0.78125}) {
        const auto ids = IdsNamedBy(Tables(scale));
        for (int id : ids) {
            // Fatal here: a negative id means an entry failed to parse, and the catalogue lookup
            // would be meaningless.
            ASSERT_GE(id, 0);
            // 283 is ReadyMarkPics[3]: present in the table, never shown.
            EXPECT_TRUE(catalogue.count(id)) << "scale " << scale << " names missing " << id;
        }
    }
}

TEST(Resources, DesignPicturesExistWithTheirSizes)
{
    const std::map<QString, QSize> design = {
        {"table_large", {1024, 768}}, {"table_large_blue", {1024, 768}},
        {"table_small", {800, 600}},  {"table_small_blue", {800, 600}},
        {"bar_bottom", {1024, 117}},  {"bar_top", {1024, 96}},
        {"skin", {46, 220}},          {"location", {394, 39}},
        {"clock", {81, 38}},          {"bird", {82, 80}},
        {"close_normal", {26, 16}},   {"close_hover", {26, 16}},
        {"close_pressed", {26, 16}},  {"min_normal", {26, 16}},
        {"min_hover", {26, 16}},      {"min_pressed", {26, 16}},
    };
    for (const auto& [name, size] : design)
        EXPECT_EQ(GifSize(DesignPicturePath(name)), size) << name.toStdString();
}

TEST(PictureTables, ExamplesAtBothScales)
{
    // At 0.78125 the card faces move to the 301–354 band, while the back stays at 18.
    const PictureTables small = Tables(0.78125);
    EXPECT_EQ(small.CardFacePics[14], "301"); // diamond ace
    EXPECT_EQ(small.CardFacePics[15], "302"); // diamond two
    EXPECT_EQ(small.CardFacePics[3], "303");  // diamond three
    EXPECT_EQ(small.CardFacePics[19], "316"); // club three
    EXPECT_EQ(small.CardFacePics[61], "352"); // spade king
    EXPECT_EQ(small.CardFacePics[17], "354"); // big joker
    EXPECT_EQ(small.CardFacePics[18], "18");  // back
    EXPECT_EQ(small.HandFanPics[7 + 19], "136");
    EXPECT_EQ(small.ButtonRowPics[1], "151");
    EXPECT_EQ(small.ButtonRowPics[2], "283");
    EXPECT_EQ(small.ButtonRowPics[19], "300");

    const PictureTables large = Tables(1.0);
    EXPECT_EQ(large.CardFacePics[44], "44"); // heart queen
    EXPECT_EQ(large.CardFacePics[16], "16");
    EXPECT_EQ(large.CardFacePics[18], "18");
    // Codes 32 and 34, which IsShowableCardCode rejects, have empty slots.
    EXPECT_TRUE(large.CardFacePics[32].isEmpty());
    EXPECT_TRUE(large.CardFacePics[34].isEmpty());
    EXPECT_EQ(large.HandFanPics[7 - 1], "266");
    EXPECT_EQ(large.ButtonRowPics[5], "155");
    EXPECT_EQ(large.PlayButtonPics[6], "184");
    EXPECT_EQ((std::array{large.BubblePics[12], large.BubblePics[13], large.BubblePics[14]}),
              (std::array<QString, 3>{"223", "223", "227"}));
    EXPECT_EQ(large.FinishOrderPics[2], "362");

    // Rebuilding for the other scale leaves nothing of the first behind.
    PictureTables rebuilt = large;
    // Rebuilding into an already filled object must overwrite every entry, so it has to equal a
    // fresh build.
    BuildPictureTables(rebuilt, 0.78125);
    EXPECT_EQ(rebuilt.CardFacePics, small.CardFacePics);
    EXPECT_EQ(rebuilt.ButtonRowPics, small.ButtonRowPics);
}

TEST(PictureTables, CardCodeCheck)
{
    // The tested limits: 127 and 67 are accepted while 128 and 130 are refused, as are -1, 0 and
    // 2.
    for (int code : {34, 130, 0, 2, 32, 50, 66, 114, 128, -1})
        EXPECT_FALSE(IsShowableCardCode(code)) << code;
    for (int code : {16, 17, 18, 80, 81, 82, 3, 14, 15, 19, 44, 63, 64 + 3, 127})
        EXPECT_TRUE(IsShowableCardCode(code)) << code;
}

TEST(PictureTables, AvatarIndex)
{
    const PictureTables t = Tables(1.0);
    // A negative index means the code was refused, and it shows as an empty string instead of
    // indexing the table.
    const auto shown = [&](const QString& code) {
        const int v = AvatarPictureIndex(code);
        return v < 0 ? QString() : t.AvatarPics[v];
    };
    EXPECT_EQ(shown("w3"), "252");
    EXPECT_EQ(shown("m12"), "240");
    EXPECT_EQ(shown("w11"), "250");
    // "m1" through "m10" map to 0–9, and a bare "w" maps to 10.
    EXPECT_EQ(AvatarPictureIndex("m1"), 0);
    EXPECT_EQ(AvatarPictureIndex("m10"), 9);
    EXPECT_EQ(AvatarPictureIndex("w"), 10);
    EXPECT_EQ(AvatarPictureIndex("m", 1), 1); // other lengths keep the coin band
    EXPECT_EQ(AvatarPictureIndex("mxyz", 2), 2);
    EXPECT_EQ(AvatarPictureIndex("mx"), -1); // not a number
    EXPECT_EQ(AvatarPictureIndex("m1x"), -1);
    EXPECT_EQ(AvatarPictureIndex("m0"), -1); // would index before the table
}

TEST(PictureTables, ReadyMarkBands)
{
    const PictureTables t = Tables(1.0);
    // Bands: below 20000 gives 280, 20000 up to 59999 gives 281, and 60000 or more gives 282.
    EXPECT_EQ(t.ReadyMarkPics[ReadyMarkIndex(19999)], "280");
    EXPECT_EQ(t.ReadyMarkPics[ReadyMarkIndex(20000)], "281");
    EXPECT_EQ(t.ReadyMarkPics[ReadyMarkIndex(59999)], "281");
    EXPECT_EQ(t.ReadyMarkPics[ReadyMarkIndex(60000)], "282");
    // NaN compares false against every bound and falls to the first band.
    EXPECT_EQ(ReadyMarkIndex(std::nan("")), 0);
}

TEST(PictureTables, LoadsFromResourcesAndKeepsThem)
{
    const QPixmap queen = LoadResourcePicture(44);
    ASSERT_FALSE(queen.isNull());
    EXPECT_EQ(queen.size(), QSize(92, 122));
    // Equal cache keys show the second load returned the same cached pixmap rather than decoding
    // again.
    EXPECT_EQ(LoadResourcePicture(44).cacheKey(), queen.cacheKey());

    // Pictures on the felt keep their transparency.
    EXPECT_TRUE(LoadResourcePicture(223).hasAlphaChannel());

    // Ids outside the catalogue and negative ids both yield a null pixmap.
    EXPECT_TRUE(LoadResourcePicture(999).isNull());
    EXPECT_TRUE(LoadResourcePicture(-5).isNull());
    EXPECT_EQ(LoadDesignPicture("table_large").size(), QSize(1024, 768));
    EXPECT_EQ(PictureIdOf(""), -1);
    EXPECT_EQ(PictureIdOf("44"), 44);
}
