#include "table/Namespace.h"
#include "table/PictureTables.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QImageReader>

namespace tolvane::table
{

namespace
{

template <std::size_t N> void Clear(std::array<QString, N>& table)
{
    for (QString& entry : table)
        entry.clear();
}

QString Id(int id)
{
    return QString::number(id);
}

// Decoded pictures by resource path. Pixmaps must go before the application object does,
// so the cache is dropped by a post routine of the application that created it.
QHash<QString, QPixmap>* pictureCache = nullptr;

void DropPictureCache()
{
    delete pictureCache;
    pictureCache = nullptr;
}

QPixmap DecodePicture(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    QImage image = reader.read();
    if (image.isNull())
        return {};
    return QPixmap::fromImage(std::move(image)); // converted in place, no second copy
}

QPixmap LoadPicture(const QString& path)
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (app == nullptr)
        return {};
    if (pictureCache == nullptr) {
        pictureCache = new QHash<QString, QPixmap>;
        qAddPostRoutine(DropPictureCache);
    }
    const auto cached = pictureCache->constFind(path);
    if (cached != pictureCache->constEnd())
        return *cached;

    // On a screen of twice the density the picture drawn at twice the size keeps text and
    // cards sharp; it stands in for the 1x one at the same size in window pixels.
    QPixmap pixmap;
    if (app->devicePixelRatio() > 1.0) {
        QString doubled = path;
        doubled.insert(path.lastIndexOf(QLatin1Char('.')), QStringLiteral("@2x"));
        pixmap = DecodePicture(doubled);
        if (!pixmap.isNull())
            pixmap.setDevicePixelRatio(2.0);
    }
    if (pixmap.isNull())
        pixmap = DecodePicture(path);
    if (pixmap.isNull())
        return {};
    pictureCache->insert(path, pixmap);
    return pixmap;
}

} // namespace

void BuildPictureTables(PictureTables& tables, double layoutScaleX)
{
    const bool large = layoutScaleX == 1.0;

    Clear(tables.CardFacePics);
    if (large) {
        // Suit 0 runs on past the two to the jokers and the back (16, 17, 18).
        for (int suit = 0; suit <= 3; ++suit) {
            for (int rank = 3; rank <= 18; ++rank) {
                if (suit > 0 && rank > 15)
                    break;
                const int code = suit * 16 + rank;
                tables.CardFacePics[code] = Id(code);
            }
        }
    } else {
        // Small faces run ace, two, three ... king within each suit.
        for (int suit = 0; suit <= 3; ++suit) {
            for (int rank = 3; rank <= 15; ++rank) {
                const int id = rank <= 13 ? 300 + 13 * suit + rank : 287 + 13 * suit + rank;
                tables.CardFacePics[suit * 16 + rank] = Id(id);
            }
        }
        tables.CardFacePics[16] = Id(353);
        tables.CardFacePics[17] = Id(354);
        tables.CardFacePics[18] = Id(18);
    }

    for (int i = 0; i < 20; ++i) {
        tables.HandFanPics[i] = Id(260 + i);
        tables.HandFanPics[i + 20] = Id(130 + i);
    }

    for (int i = 0; i < 20; ++i)
        tables.ButtonRowPics[i] = Id(large || i < 2 ? 150 + i : 281 + i);

    for (int i = 0; i < 8; ++i)
        tables.DialogButtonPics[i] = Id(170 + i);

    for (int i = 0; i < 15; ++i)
        tables.PlayButtonPics[i] = Id(178 + i);

    // Three entries per word for positions 1, 2, 3: the left and top seats share the bubble
    // whose tail points up-left, the right seat has the up-right one.
    static const int bubbles[15] = {219, 219, 220,  // 轰炸
                                    224, 224, 228,  // 火箭
                                    226, 226, 229,  // 我做地主
                                    231, 231, 232,  // 10分
                                    223, 223, 227}; // 炸, the bomb bubbles
    for (int i = 0; i < 15; ++i)
        tables.BubblePics[i] = Id(bubbles[i]);

    for (int i = 0; i < 20; ++i)
        tables.AvatarPics[i] = Id(240 + i);

    for (int i = 0; i < 4; ++i)
        tables.ReadyMarkPics[i] = Id(280 + i);

    for (int i = 0; i < 3; ++i)
        tables.FinishOrderPics[i] = Id(360 + i);
}

int PictureIdOf(const QString& entry)
{
    bool ok = false;
    const int id = entry.toInt(&ok);
    return ok && id >= 0 ? id : -1;
}

bool IsShowableCardCode(int code)
{
    if (code < 0 || code > 127)
        return false;
    const int rank = code % 16;
    const int row = code / 16;
    const bool rowWithoutLowRanks = row != 1 && row != 5;
    return !(rank < 3 && rowWithoutLowRanks);
}

int AvatarPictureIndex(const QString& avatarCode, int fallbackIndex)
{
    int v = fallbackIndex;
    const auto digit = [&](int at) {
        const QChar c = avatarCode.at(at);
        return c >= QLatin1Char('0') && c <= QLatin1Char('9') ? c.unicode() - '0' : -1;
    };
    if (avatarCode.size() == 2) {
        const int d = digit(1);
        if (d < 0)
            return -1;
        v = d - 1;
    } else if (avatarCode.size() == 3) {
        const int tens = digit(1);
        const int ones = digit(2);
        if (tens < 0 || ones < 0)
            return -1;
        v = 10 * tens + ones - 1;
    }
    if (v >= 10)
        v = 0;
    if (avatarCode.startsWith(QLatin1Char('w')))
        v += 10;
    return v >= 0 && v < 20 ? v : -1;
}

int ReadyMarkIndex(double coins)
{
    if (!(coins >= 20000))
        return 0; // also a NaN
    return coins < 60000 ? 1 : 2;
}

QString ResourcePath(int id)
{
    return QStringLiteral(":/gif/%1.gif").arg(id);
}

QString DesignPicturePath(const QString& name)
{
    return QStringLiteral(":/design/%1.gif").arg(name);
}

QPixmap LoadResourcePicture(int id)
{
    if (id < 0)
        return {};
    return LoadPicture(ResourcePath(id));
}

QPixmap LoadDesignPicture(const QString& name)
{
    return LoadPicture(DesignPicturePath(name));
}

} // namespace tolvane::table
