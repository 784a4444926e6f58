#include <QApplication>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "Doubles.h"
#include "MainWindowTest.h"
#include "TempDir.h"
#include "app/MainUnit.h"
#include "app/Program.h"
#include "core/RegistryValues.h"
#include "info/InfoUnit.h"
#include "platform/RegistryStore.h"
#include "selection/FolderControls.h"
#include "selection/FolderListing.h"
#include "selection/SelUnit.h"
#include "settings/Registry.h"
#include "settings/Settings.h"
#include "widgets/OvalButton.h"

using namespace pictoday;
using namespace pictoday::testing;

namespace {

struct NoShell final : IShellOpen {
    void Open(const std::string&, ShellOwner) override {}
};

// The program builds the selection and information windows when they are
// first shown; these compare it with windows built at start, as the tests
// of the windows themselves build them.
class SecondaryWindows : public MainWindowTest {
protected:
    IRegistryStore& store = SystemRegistryStore();
    NoShell shell;

    SelectionServices Selection() { return {fs, random, box, screen, store, "Pictoday"}; }

    void Start() { form = std::make_unique<TMainForm>(Services()); }

    // A folder of the temporary tree, written as the folder controls write it.
    std::string Folder(const std::string& name, std::initializer_list<const char*> files = {})
    {
        std::filesystem::create_directories(tmp / name);
        for (const char* file : files)
            WriteBytes(tmp / name + "/" + file, "BM");
        return Native(tmp / name);
    }

    static std::string Native(std::string path)
    {
        std::replace(path.begin(), path.end(), '/', SystemFolderStyle().Separator);
        return path;
    }

    // Ldir as another program might have left it; nothing for no value.
    void PutLdir(const std::optional<std::pair<RegType, std::string>>& value)
    {
        const auto key = store.OpenKey(HKEY_CURRENT_USER, SettingsKey.substr(1), true);
        ASSERT_TRUE(key);
        if (value)
            ASSERT_TRUE(store.SetValue(*key, "Ldir", value->first, value->second));
        else
            store.DeleteValue(*key, "Ldir");
        store.CloseKey(*key);
    }

    std::optional<RegValue> GetLdir()
    {
        const auto key = store.OpenKey(HKEY_CURRENT_USER, SettingsKey.substr(1), false);
        if (!key)
            return std::nullopt;
        auto value = store.QueryValue(*key, "Ldir");
        store.CloseKey(*key);
        return value;
    }
};

std::pair<RegType, std::string> Text(const std::string& text)
{
    return {REG_SZ, text + '\0'};
}

} // namespace

TEST_F(SecondaryWindows, NeverShownTheCloseKeepsTheFolderAWindowBuiltAtStartWould)
{
    const std::string pics = Folder("pics", {"sea.bmp"});
    const std::string cwd = NormalizeFolder(".");
    const std::string root = NormalizeFolder(SystemFolderStyle().DefaultFolder);
    const char sep = SystemFolderStyle().Separator;
    WriteBytes(tmp / "plain", "a file, not a folder");
    const std::string relative = Native(std::filesystem::relative(tmp / "pics").string());
    using Stored = std::optional<std::pair<RegType, std::string>>;
    struct Case {
        const char* what;
        bool first; // before anything is stored: no key at all
        Stored ldir;
        std::string folder;                    // kept as Ldir at close
        std::function<void()> afterStart = {}; // between start and close
    };
    std::vector<Case> cases = {
        {"no settings key", true, std::nullopt, root},
        {"a folder", false, Text(pics), pics},
        {"no value", false, std::nullopt, root},
        {"mistyped", false, std::pair{REG_DWORD, std::string(4, '\0')}, cwd},
        {"empty", false, Text(""), cwd},
        {"gone", false, Text(Native(tmp / "gone")), cwd},
        {"through a file", false, Text(Native(tmp / "plain/sub")), cwd},
        {"a control character", false, Text(pics + "\x01"), cwd},
        {"the starting folder", false, Text(cwd), cwd},
        {"trailing separators", false, Text(pics + sep + sep), pics},
        {"dot parts", false, Text(pics + sep + "." + sep + ".." + sep + "pics"), pics},
        {"no terminator", false, std::pair{REG_SZ, pics}, pics},
        {"gone after the start", false, Text(Native(tmp / "later")), Native(tmp / "later"),
         [&] { std::filesystem::remove(tmp / "later"); }},
    };
    // From the current folder, where it has a way there (not across drives).
    if (!relative.empty())
        cases.push_back({"relative", false, Text(relative), pics});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto prepare = [&] {
            if (!c.first)
                PutLdir(c.ldir);
            if (c.afterStart)
                Folder("later");
        };

        prepare();
        Start();
        auto eager = std::make_unique<TSelectionForm>(*form, Selection());
        ConnectWindows(*form, eager.get(), nullptr);
        if (c.afterStart)
            c.afterStart();
        ASSERT_TRUE(form->close());
        const auto eagerLdir = GetLdir();
        ConnectWindows(*form, nullptr, nullptr);
        eager.reset();
        form.reset();

        prepare();
        Start();
        TSecondaryWindows windows(*form, Selection(), shell);
        ConnectWindows(*form, windows);
        if (c.afterStart)
            c.afterStart();
        ASSERT_TRUE(form->close());
        EXPECT_FALSE(windows.HasSelection());
        EXPECT_FALSE(windows.HasInfo());
        const auto lazyLdir = GetLdir();
        ASSERT_TRUE(eagerLdir && lazyLdir);
        EXPECT_EQ(lazyLdir->type, eagerLdir->type);
        EXPECT_EQ(lazyLdir->data, eagerLdir->data);
        EXPECT_EQ(lazyLdir->data, c.folder + '\0');
        ConnectWindows(*form, nullptr, nullptr);
        form.reset();
    }
    EXPECT_TRUE(box.shown.empty());
}

TEST_F(SecondaryWindows, ShownLaterTheSelectionWindowStandsInTheRestoredFolder)
{
    const std::string pics = Folder("pics", {"sea.bmp", "hill.bmp"});
    const std::string other = Folder("other", {"dune.bmp"});
    PutLdir(Text(pics));
    Start();
    TSecondaryWindows windows(*form, Selection(), shell);
    ConnectWindows(*form, windows);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_FALSE(windows.HasSelection());

    QTest::mouseClick(form->ToolButton2, Qt::LeftButton);
    ASSERT_TRUE(windows.HasSelection());
    TSelectionForm& selection = windows.Selection();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&selection));
    EXPECT_EQ(selection.Directory(), pics);
    EXPECT_EQ(selection.DirectoryListBox1->Directory(), pics);
    ASSERT_EQ(selection.ListBox1->count(), 2);
    EXPECT_EQ(selection.ListBox1->item(0)->text(), "hill.bmp");
    EXPECT_EQ(selection.windowTitle(), "Please make a selection");
    EXPECT_EQ(selection.pos(), form->SelectionPlace());
    // The start folder stays what the folder list first stood on, as for a
    // window built at start: one row per folder from the root down.
    TSelectionForm built(*form, Selection());
    EXPECT_EQ(selection.DriveComboBox1->currentText(), built.DriveComboBox1->currentText());
    EXPECT_EQ(selection.DirectoryListBox1->count(), built.DirectoryListBox1->count());

    selection.DirectoryListBox1->SetDirectory(other);
    ASSERT_TRUE(form->close());
    ASSERT_TRUE(GetLdir());
    EXPECT_EQ(GetLdir()->data, other + '\0');
    EXPECT_TRUE(box.shown.empty());
    ConnectWindows(*form, nullptr, nullptr);
}

// A folder on a medium taken out after the start: the window opens where
// one built at start stood, and the close keeps it for the medium's return.
// Its list is read at the first show, so it holds what is there by then.
TEST_F(SecondaryWindows, AFolderGoneBeforeTheFirstShowIsWhereTheWindowOpensAndWhatTheCloseKeeps)
{
    const std::string pics = Folder("pics", {"sea.bmp"});
    PutLdir(Text(pics));
    Start();
    TSelectionForm eager(*form, Selection());
    TSecondaryWindows windows(*form, Selection(), shell);
    ConnectWindows(*form, windows);
    std::filesystem::remove_all(tmp / "pics");
    EXPECT_EQ(windows.SelectionFolder(), pics);

    QTest::mouseClick(form->ToolButton2, Qt::LeftButton);
    TSelectionForm& lazy = windows.Selection();
    EXPECT_EQ(lazy.Directory(), eager.Directory());
    EXPECT_EQ(lazy.DirectoryListBox1->Directory(), pics);
    EXPECT_EQ(lazy.DriveComboBox1->currentText(), eager.DriveComboBox1->currentText());
    EXPECT_EQ(lazy.DirectoryListBox1->count(), eager.DirectoryListBox1->count());
    EXPECT_EQ(lazy.ListBox1->count(), 0);
    EXPECT_EQ(lazy.windowTitle(), "Please make a selection");
    EXPECT_TRUE(box.shown.empty());

    ASSERT_TRUE(form->close());
    ASSERT_TRUE(GetLdir());
    EXPECT_EQ(GetLdir()->data, pics + '\0');
    EXPECT_TRUE(box.shown.empty());
    ConnectWindows(*form, nullptr, nullptr);
}

TEST_F(SecondaryWindows, TheInformationWindowIsBuiltByTheFirstAboutAndKeptForTheNext)
{
    Start();
    TSecondaryWindows windows(*form, Selection(), shell);
    ConnectWindows(*form, windows);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_FALSE(windows.HasInfo());
    std::vector<TInfoForm*> shown;
    for (int i = 0; i < 2; ++i) {
        QTimer::singleShot(0, form.get(), [&] {
            ASSERT_TRUE(windows.HasInfo());
            TInfoForm& info = windows.Info();
            shown.push_back(&info);
            EXPECT_TRUE(info.isVisible());
            EXPECT_EQ(info.parentWidget(), form.get());
            EXPECT_EQ(info.PageControl1->currentIndex(), 0);
            QTest::mouseClick(info.OvalButton1, Qt::LeftButton, {},
                              info.OvalButton1->rect().center());
        });
        QTest::mouseClick(form->AboutButton, Qt::LeftButton);
    }
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], shown[1]);
    EXPECT_FALSE(shown[0]->isVisible());
    EXPECT_FALSE(windows.HasSelection());
    ConnectWindows(*form, nullptr, nullptr);
}
