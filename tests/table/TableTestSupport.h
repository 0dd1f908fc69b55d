// A table window alone, built the way start-up builds it, at either layout scale.
#pragma once

#include "app/MainForm.h"
#include "table/PictureTables.h"
#include "table/TableEvents.h"
#include "table/TableForm.h"
#include "table/TableLayout.h"

#include <memory>

using namespace tolvane::app;

inline constexpr double SmallScale = 800.0 / 1024;

inline void BuildTable(TableForm& f, double scale)
{
    f.LayoutScaleX = f.LayoutScaleY = scale;
    const QSize area = scale == 1.0 ? QSize(1024, 768) : QSize(800, 600);
    f.resize(area);
    f.Pic1->setGeometry(QRect(QPoint(0, 0), area));
    BuildPictureTables(f.Pictures, scale);
    BuildPlayerPanels(f);
    BuildPlayArea(f);
}

inline std::unique_ptr<TableForm> BuiltTable(double scale)
{
    auto f = std::make_unique<TableForm>();
    ConnectTableEvents(*f); // the window's own look and hover wiring
    BuildTable(*f, scale);
    return f;
}

// The whole client on such a window: for what goes through the button row's clicks and the side
// windows.
inline std::unique_ptr<MainForm> BuiltClient(double scale)
{
    auto f = std::make_unique<MainForm>();
    BuildTable(f->Window, scale);
    return f;
}

// Whether control shows exactly the compiled-in picture id.
template <typename Control> bool Shows(const Control* control, int id)
{
    const QPixmap expected = LoadResourcePicture(id);
    return control != nullptr && !expected.isNull() &&
           control->Picture().cacheKey() == expected.cacheKey();
}
