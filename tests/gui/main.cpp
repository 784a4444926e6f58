#include <cstdlib>
#include <gtest/gtest.h>

#include "Doubles.h"
#include "app/Application.h"
#include "app/Dialogs.h"

namespace pictoday::testing {
RecordingMessageBox& AppMessages()
{
    static RecordingMessageBox box;
    return box;
}
} // namespace pictoday::testing

int main(int argc, char** argv)
{
    // Test discovery and plain runs have no display: widgets draw offscreen.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    pictoday::QtScreenCursor screen;
    pictoday::TApplication app(argc, argv, pictoday::testing::AppMessages(), screen);
    app.SetTitle("Pictoday");
    return RUN_ALL_TESTS();
}
