#pragma once

#include "platform/dialog_template.h"

// The pages of the options sheet, positions in dialog units as the pages were designed.
const DialogTemplate& optionsGeneralTemplate();
const DialogTemplate& optionsConfigTemplate();
const DialogTemplate& optionsPluginTemplate();
