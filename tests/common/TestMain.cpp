#include "XvfbDisplay.h"

#include <QApplication>
#include <cstdio>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // TOLVANE_TEST_DISPLAY=xvfb: the program's windows go to an X server of its own; when none
    // starts, to the offscreen platform, where the tests that need X skip with the reason.
    XvfbDisplay xvfb;
    if (qEnvironmentVariable("TOLVANE_TEST_DISPLAY") == QLatin1String("xvfb")) {
        const QString display = xvfb.Start();
        if (display.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(xvfb.Error()));
            qputenv("TOLVANE_TEST_NO_X", xvfb.Error().toUtf8());
            qputenv("QT_QPA_PLATFORM", "offscreen");
        } else {
            qputenv("DISPLAY", display.toUtf8());
            qputenv("QT_QPA_PLATFORM", "xcb");
        }
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
