#pragma once

namespace pictoday {

class TInfoForm;
class TMainForm;
class TSelectionForm;

// Gives the main window its hold on the selection and About windows; a null
// one is left unset.
void ConnectWindows(TMainForm& main, TSelectionForm* selection, TInfoForm* info);

// The whole program: application object, the three windows, the loop.
int RunPictoday(int argc, char** argv);

} // namespace pictoday
