#include <cstdlib>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "Doubles.h"
#include "SettingsPlace.h"
#include "app/Application.h"
#include "app/QtScreenCursor.h"

namespace pictoday::testing {
RecordingMessageBox& AppMessages()
{
    static RecordingMessageBox box;
    return box;
}
} // namespace pictoday::testing

namespace {

// Tests point XDG_CONFIG_HOME and XDG_CONFIG_DIRS at folders of their own;
// each test starts again from the sandbox's.
class RestoreConfigFolders : public ::testing::EmptyTestEventListener {
public:
    RestoreConfigFolders()
    {
        for (const char* name : kNames)
            saved_.emplace_back(std::getenv(name) ? std::getenv(name) : "");
    }
    void OnTestStart(const ::testing::TestInfo&) override
    {
        for (std::size_t i = 0; i < saved_.size(); ++i)
            pictoday::testing::SetEnvironment(kNames[i], saved_[i]);
    }

private:
    static constexpr const char* kNames[] = {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"};
    std::vector<std::string> saved_;
};

} // namespace

int main(int argc, char** argv)
{
    // Test discovery and plain runs have no display: widgets draw offscreen.
    if (!std::getenv("QT_QPA_PLATFORM"))
        pictoday::testing::SetEnvironment("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new RestoreConfigFolders);
    pictoday::QtScreenCursor screen;
    pictoday::TApplication app(argc, argv, pictoday::testing::AppMessages(), screen);
    app.SetTitle("Pictoday");
    return RUN_ALL_TESTS();
}
