#pragma once
#include <QIcon>
#include <memory>
#include <string>

namespace pictoday {

class IShellOpen;
class TInfoForm;
class TMainForm;
class TSelectionForm;
struct SelectionServices;

// The selection and information windows, each built when it is first
// shown. What their creation does that anyone can see happens at once, in
// their order: the selection window reads the stored folder (Ldir) and
// works out where its controls go; the information window does nothing.
// Until the selection window is built, the folder it would show is that
// one. The main window must outlive this.
class TSecondaryWindows {
public:
    TSecondaryWindows(TMainForm& main, const SelectionServices& selection, IShellOpen& shell,
                      const QIcon& icon = QIcon());
    ~TSecondaryWindows();

    TSelectionForm& Selection();
    TInfoForm& Info();
    bool HasSelection() const;
    bool HasInfo() const;
    // The folder kept as Ldir at close.
    std::string SelectionFolder() const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

// Gives the main window its hold on the selection and About windows; a null
// one is left unset.
void ConnectWindows(TMainForm& main, TSelectionForm* selection, TInfoForm* info);
// The same for windows built when first shown.
void ConnectWindows(TMainForm& main, TSecondaryWindows& windows);

// The whole program: application object, the three windows, the loop.
int RunPictoday(int argc, char** argv);

} // namespace pictoday
