#include "table/Namespace.h"
#include "table/PictureDisplay.h"

#include "platform/ImageControl.h"
#include "platform/WindowOps.h"
#include "table/PictureTables.h"
#include "table/TableForm.h"

#include <cmath>

namespace tolvane::table
{

// Pictures are decoded in memory and kept by LoadResourcePicture: a hover swap costs a hash
// look-up, and no scratch file is ever written beside the program.
bool ShowResourcePicture(platform::ImageControl* control, int id)
{
    if (control == nullptr)
        return false;
    const QPixmap picture = LoadResourcePicture(id);
    if (picture.isNull())
        return false;
    control->SetPicture(picture);
    control->setProperty(ShownPictureProperty, id);
    return true;
}

bool SetButtonPicture(int id, platform::ImageControl* control, std::optional<double> left)
{
    const bool shown = ShowResourcePicture(control, id);
    if (control == nullptr)
        return false;
    if (left && std::isfinite(*left))
        control->move(int(std::lround(*left)), control->y());
    return shown;
}

void ShowCardFace(TableForm& f, int view, int slot, int code)
{
    if (!IsShowableCardCode(code)) {
        // A code naming no card means the table state no longer matches the server's.
        platform::SetWindowState(&f, platform::WindowState::Minimized);
        emit f.PictureFault();
        return;
    }
    TableForm::ImageArray* images = f.cardImage(view);
    if (images == nullptr)
        return;
    if (platform::ImageControl* card = (*images)(slot))
        card->setProperty(CardFaceProperty, code);
    // 64..127 pass the check but name no picture: nothing to show.
    if (code >= int(f.Pictures.CardFacePics.size()))
        return;
    const int id = PictureIdOf(f.Pictures.CardFacePics[std::size_t(code)]);
    if (id >= 0)
        ShowResourcePicture((*images)(slot), id);
}

} // namespace tolvane::table
