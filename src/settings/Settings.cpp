#include "settings/Settings.h"

#include "settings/Registry.h"

namespace pictoday {

void WriteClosingSettings(IRegistryStore& store, const ClosingSettings& settings)
{
    TRegistry reg(store);
    // Opened inside the batch, so that a key made for them is kept in the same save.
    TRegistryBatch batch(reg);
    reg.OpenKey(SettingsKey, true);
    reg.WriteInteger(kSettingTop, settings.top);
    reg.WriteInteger(kSettingLeft, settings.left);
    reg.WriteBool(kSettingRun, settings.run);
    reg.WriteString(kSettingLedit, settings.ledit);
    if (settings.ldir)
        reg.WriteString(kSettingLdir, *settings.ldir);
    batch.Commit();
}

} // namespace pictoday
